;; Unit tests in SRFI 64's form: the forms, groups, skipping and expected
;; failures, and what the runner writes. (The exit status of a program
;; whose tests fail is in sessions/testing_status.py.)

;; --- passing tests write nothing; the outermost test-end sums up ---
(test-begin "basics")               ;=> #[unspecified]
(test-assert (vector? (make-vector 2)))
;=> #[unspecified]
(test-eqv 99 (vector-ref (make-vector 5 99) 2))
;=> #[unspecified]
(test-equal "lists" '(1 2) (list 1 2))
;=> #[unspecified]
(test-eq 'a 'a)                     ;=> #[unspecified]
(test-approximate 3.14 (* 4 (atan 1)) 0.01)
;=> #[unspecified]
(test-error (car 5))                ;=> #[unspecified]
(test-error #t (vector-ref '#(1 2) 9))
;=> #[unspecified]
(test-error "typed" error-object? (car 5))
;=> #[unspecified]
(test-end "basics")
;=> ;; basics: 8 passed, 0 failed
;.. #[unspecified]

;; --- a failure is a line: the name, the test, what was expected and what came ---
(test-begin "failures")             ;=> #[unspecified]
(test-equal "wrong" '(1 2) (list 1 3))
;=> FAIL wrong (list 1 3): expected (1 2), got (1 3)
;.. #[unspecified]
(test-eqv 2 (+ 1 2))
;=> FAIL (+ 1 2): expected 2, got 3
;.. #[unspecified]
(test-approximate "far" 3.0 3.5 0.1)
;=> FAIL far +3.5: expected +3.0, got +3.5
;.. #[unspecified]
(test-assert (memq 'c '(a b)))
;=> FAIL (memq (quote c) (quote (a b))): #f
;.. #[unspecified]
;; an error in a test is its failure; the run goes on
(test-assert "raises" (car 5))
;=> FAIL raises (car 5): raised #[error-object "Wrong type in arg1" 5]
;.. #[unspecified]
(test-equal "expected raises" (car 5) 1)
;=> FAIL expected raises 1: expected raised #[error-object "Wrong type in arg1" 5], got 1
;.. #[unspecified]
(test-error "no error" #t (+ 1 2))
;=> FAIL no error (+ 1 2): no error, value 3
;.. #[unspecified]
(test-end)
;=> ;; failures: 0 passed, 7 failed
;.. #[unspecified]

;; --- groups, skipping, expected failures ---
(test-begin "outer")                ;=> #[unspecified]
(test-group "inner"
  (test-assert #t)
  (test-skip "skipped")
  (test-assert "skipped" #f)
  (test-assert "not skipped" #t))
;=> #[unspecified]
;; the skip ended with its group
(test-assert "skipped" #t)          ;=> #[unspecified]
(test-skip 2)                       ;=> #[unspecified]
(test-assert "one" #f)              ;=> #[unspecified]
(test-assert "two" #f)              ;=> #[unspecified]
(test-assert "three" #t)            ;=> #[unspecified]
(test-expect-fail 1)                ;=> #[unspecified]
(test-assert "expected to fail" #f)
;=> #[unspecified]
(test-expect-fail "xp")             ;=> #[unspecified]
(test-assert "xp" #t)
;=> XPASS xp #t: #t
;.. #[unspecified]
(test-skip "skipped group")         ;=> #[unspecified]
(test-group "skipped group" (test-assert #f))
;=> #[unspecified]
;; a group left by an error still ends
(test-group "left" (car 5))         ;error: car: Wrong type in arg1 5
(test-end "outer")
;=> ;; outer: 4 passed, 0 failed, 1 expected failures, 1 unexpected passes, 4 skipped
;.. #[unspecified]

;; --- the planned count of test-begin ---
(test-begin "planned" 2)            ;=> #[unspecified]
(test-assert #t)                    ;=> #[unspecified]
(test-end "planned")
;=> FAIL planned: 2 tests planned, 1 run
;.. ;; planned: 1 passed, 1 failed
;.. #[unspecified]

;; --- the runner's counts, kept after the outermost test-end ---
(test-begin "counted")              ;=> #[unspecified]
(test-assert #t)                    ;=> #[unspecified]
(test-skip 1)                       ;=> #[unspecified]
(test-assert #t)                    ;=> #[unspecified]
(test-end "counted")
;=> ;; counted: 1 passed, 0 failed, 1 skipped
;.. #[unspecified]
(define runner (test-runner-current))
(list runner (test-runner? runner) (test-runner? 5) (eq? runner (test-runner-get)))  ;=> (#[test-runner] #t #f #t)
(map (lambda (count) (count runner)) (list test-runner-pass-count test-runner-fail-count test-runner-xpass-count test-runner-xfail-count test-runner-skip-count))
;=> (1 0 0 0 1)
(test-runner-fail-count 5)          ;error: test-runner-fail-count: Wrong type in arg1 5

;; --- errors ---
(test-end)                          ;error: test-end: no test group to end
(test-begin "a")                    ;=> #[unspecified]
(test-end "b")                      ;error: test-end: not the current test group: (see errobj)
(test-end "a")
;=> ;; a: 0 passed, 0 failed
;.. #[unspecified]
(test-begin 'a)                     ;error: test-begin: Wrong type in arg1 a
(test-skip 'x)                      ;error: test-skip: Wrong type in arg1 x
(test-equal 1)                      ;error: test-equal: Wrong type in arg1 (see errobj)
(test-assert)                       ;error: test-assert: Wrong type in arg1 (see errobj)
;; the names are the program's to define
(define (test-begin . x) 'mine)     ;=> #[unspecified]
(test-begin "x")                    ;=> mine

