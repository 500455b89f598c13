;; Exceptions: raise, handlers, guard, error objects, and the errors kav
;; signals itself raised to the innermost handler.

;; --- raise and raise-continuable ---
(with-exception-handler (lambda (e) (* e 10)) (lambda () (+ 1 (raise-continuable 4))))   ;=> 41
(with-exception-handler (lambda (e) 0) (lambda () (+ 1 (raise 'x))))
;error: raise: handler returned from non-continuable x
(raise 'boom)                                               ;error: raise: uncaught exception boom
(raise (list 1 2))                                          ;error: raise: uncaught exception (see errobj)
errobj                                                      ;=> (1 2)
(raise-continuable 5)                                       ;error: raise: uncaught exception 5
(with-exception-handler 1 (lambda () 2))                    ;error: with-exception-handler: Wrong type in arg1 1
(with-exception-handler (lambda (e) 1) 2)                   ;error: with-exception-handler: Wrong type in arg2 2
;; a handler runs with the handlers outside it: its own raise goes outward
(with-exception-handler
  (lambda (e) (list 'outer e))
  (lambda ()
    (with-exception-handler
      (lambda (e) (raise-continuable (list 'inner e)))
      (lambda () (raise-continuable 1)))))                  ;=> (outer (inner 1))
(guard (e (#t (list 'caught e)))
  (with-exception-handler (lambda (e) (car e)) (lambda () (raise 7))))
;=> (caught #[error-object "Wrong type in arg1" 7])
;; the handler of a non-continuable raise that returns meets the next one out
(guard (e ((error-object? e) (error-object-message e)))
  (with-exception-handler (lambda (e) 'ignored) (lambda () (raise 'x))))
;=> "handler returned from non-continuable"
(call-with-current-continuation
  (lambda (k) (with-exception-handler (lambda (e) (k (list 'escaped e))) (lambda () (raise 'up)))))   ;=> (escaped up)
;; a handler left by a continuation is no longer installed
(define saved #f)
(with-exception-handler (lambda (e) 'wrong) (lambda () (call-with-current-continuation (lambda (k) (set! saved k))) 1))   ;=> 1
(raise 'after)                                              ;error: raise: uncaught exception after

;; --- guard ---
(guard (e (#t (list 'caught e))) (raise 'boom))             ;=> (caught boom)
(guard (e ((string? e) 'string) ((symbol? e) (list 'symbol e))) (raise 'boom))   ;=> (symbol boom)
(guard (e ((assq 'a e) => cdr) ((assq 'b e))) (raise (list (cons 'a 42))))   ;=> 42
(guard (e ((assq 'a e) => cdr) ((assq 'b e))) (raise (list (cons 'b 23))))   ;=> (b . 23)
(guard (e ((number? e) 'num) (else (list 'else e))) (raise 'x))   ;=> (else x)
(guard (e (#t 'unused)) 1 2 3)                              ;=> 3
(guard (e (#t 'unused)) (define x 5) (* x x))               ;=> 25
(guard (e ((string? e) 'string)) (raise 42))                ;error: raise: uncaught exception 42
;; no clause matches: raised again to the handlers outside
(guard (e (#t (list 'outer e))) (guard (e ((number? e) 'num)) (raise 'sym)))   ;=> (outer sym)
(with-exception-handler (lambda (e) 10)
  (lambda () (+ 1 (guard (e ((string? e) 's)) (raise-continuable 'c)))))   ;=> 11
(guard (e ((string? e) 's)) (car 5))                        ;error: car: Wrong type in arg1 5
(guard (e ((string? e) 's)) (error "not caught" 1 2))       ;error: not caught 1 2
(guard)                                                     ;error: guard: Wrong type in arg1 (see errobj)
(guard (e))                                                 ;error: guard: Wrong type in arg1 (see errobj)
(guard (1 (#t 2)) 3)                                        ;error: guard: Wrong type in arg1 (see errobj)
;; a guard leaves the winds it crosses, and its clauses run outside them
(define out '())
(define (note x) (set! out (cons x out)))
(guard (e (#t (note (list 'clause e)) (reverse out)))
  (dynamic-wind (lambda () (note 'in)) (lambda () (raise 'x)) (lambda () (note 'out))))   ;=> (in out (clause x))
(define (loop n) (if (= n 0) 'done (begin (guard (e (#t e)) (raise n)) (loop (- n 1)))))
(loop 10000)                                                ;=> done
(define (miss-loop n) (if (= n 0) 'done (begin (guard (e (#t e)) (guard (e ((string? e) e)) (raise n))) (miss-loop (- n 1)))))
(miss-loop 10000)                                           ;=> done
;; no clause matches: raised again in the raise's own dynamic environment,
;; the winds between entered again, so the handler outside returns there
(with-exception-handler (lambda (e) 10)
  (lambda () (guard (e ((string? e) 's)) (+ 1 (raise-continuable 'x)))))   ;=> 11
(set! out '())
(with-exception-handler (lambda (e) (note 'handler) 10)
  (lambda () (guard (e ((begin (note 'test) #f) 's))
               (dynamic-wind (lambda () (note 'in)) (lambda () (+ 1 (raise-continuable 'x))) (lambda () (note 'out))))))
;=> 11
(reverse out)                                               ;=> (in out test in handler out)
(define p (make-parameter 1))
(with-exception-handler (lambda (e) (p))
  (lambda () (guard (e ((string? e) 's)) (parameterize ((p 2)) (+ 1 (raise-continuable 'x))))))   ;=> 3
(guard (e (#t (list 'outer e)))
  (with-exception-handler (lambda (e) (raise (list 'handled e)))
    (lambda () (guard (e ((string? e) 's)) (raise 'inner)))))   ;=> (outer (handled inner))
;; an after thunk that raises while the guard leaves its wind is caught by it
(guard (e (#t (list 'caught e))) (dynamic-wind (lambda () #f) (lambda () (raise 'a)) (lambda () (raise 'b))))   ;=> (caught b)
(guard (e ((eq? e 'b) (list 'caught e)))
  (dynamic-wind (lambda () #f) (lambda () (raise 'a)) (lambda () (raise 'b))))   ;=> (caught b)

;; --- error and error objects ---
(guard (e ((error-object? e) (list (error-object-message e) (error-object-irritants e)))) (error "Bad thing:" 1 "two" 'three))
;=> ("Bad thing:" (1 "two" three))
(guard (e (#t (list (error-object? e) (read-error? e) (file-error? e) (error-object-procedure e)))) (error "x"))   ;=> (#t #f #f #f)
(error "Something bad:" 1 "two" 'three)                     ;error: Something bad: 1 "two" three
(error-object-message errobj)                               ;=> "Something bad:"
(error 'sym "text")                                         ;error: sym: text
(error 'sym 5)                                              ;error: error: Wrong type in arg1 sym
(error)                                                     ;error: error: Wrong number of args to ()
(map error-object? (list 1 'a "s" (guard (e (#t e)) (error "m"))))   ;=> (#f #f #f #t)
(map read-error? (list 1 'a))                               ;=> (#f #f)
(error-object-message 5)                                    ;error: error-object-message: Wrong type in arg1 5
(error-object-irritants 'x)                                 ;error: error-object-irritants: Wrong type in arg1 x
(guard (e (#t e)) (error "shown" 1 'b))                     ;=> #[error-object "shown" 1 b]

;; --- the errors kav signals, as error objects ---
(define (catch thunk)
  (guard (e ((error-object? e) (list (error-object-procedure e) (error-object-message e) (error-object-irritants e)))
            (#t (list 'raised e)))
    (thunk)))
(catch (lambda () (car 5)))                                 ;=> (car "Wrong type in arg1" (5))
(catch (lambda () (vector-ref (vector 1 2) 5)))             ;=> (vector-ref "Argument out of range" (5))
(catch (lambda () (string-ref "abc" 10)))                   ;=> (string-ref "Argument out of range" (10))
(catch (lambda () (+ 536870911 1)))                         ;=> (+ "numerical overflow" (-536870912))
(catch (lambda () ((lambda (x) x))))                        ;=> (#f "Wrong number of args to" (#[CLOSURE (x) x]))
(catch (lambda () (car)))                                   ;=> (#f "Wrong number of args to" (#[primitive-procedure car]))
(catch (lambda () no-such-variable))                        ;=> (#f "unbound variable" (no-such-variable))
(catch (lambda () (make-vector 536870911)))                 ;=> (vector "Could not allocate" (+2.147483644e9))
(catch (lambda () (open-input-file "no/such/file")))        ;=> (open-input-file "Could not open file" ("no/such/file"))
(guard (e (#t (list (file-error? e) (read-error? e)))) (open-input-file "no/such/file"))   ;=> (#t #f)
;; with-exception-handler sees them too; an escape goes on from there
(define (catch-h thunk)
  (call-with-current-continuation
    (lambda (k)
      (with-exception-handler
        (lambda (e) (k (list (error-object-procedure e) (error-object-message e) (error-object-irritants e))))
        thunk))))
(catch-h (lambda () (cdr 'x)))                              ;=> (cdr "Wrong type in arg1" (x))
(catch-h (lambda () (vector-ref (vector) 0)))               ;=> (vector-ref "Argument out of range" (0))
(catch-h (lambda () (* 65536 65536)))                       ;=> (* "numerical overflow" (0))
(catch-h (lambda () ((lambda (a b) a) 1)))                  ;=> (#f "Wrong number of args to" (#[CLOSURE (a b) a]))
(catch-h (lambda () still-unbound))                         ;=> (#f "unbound variable" (still-unbound))
(catch-h (lambda () (open-input-file "no/such/file")))      ;=> (open-input-file "Could not open file" ("no/such/file"))
(catch-h (lambda () (error "mine" 1)))                      ;=> (#f "mine" (1))
(catch-h (lambda () ("not a procedure")))                   ;=> (#f "Wrong type to apply" ("not a procedure"))
;; handlers that leave nothing changed: the report at the prompt is the usual one
(car 5)                                                     ;error: car: Wrong type in arg1 5
(define arithmetic-error (lambda () (display "arith handler")))
(catch (lambda () (vector-ref (vector 1 2) 5)))             ;=> (vector-ref "Argument out of range" (5))
(vector-ref (vector 1 2) 5)
;=> arith handler
;.. ERROR: vector-ref: Argument out of range 5
(define arithmetic-error #f)

;; --- reader errors ---
(define (read-file name)
  (let ((p (open-input-file name)))
    (let next ((x (read p))) (if (eof-object? x) 'eof (next (read p))))))
(guard (e ((read-error? e) (list 'read (error-object-message e) (file-error? e)))) (read-file "errors/unclosed-list.scm"))
;=> (read "end of file in" #f)
(guard (e ((read-error? e) (list 'read (error-object-message e)))) (read-file "errors/bad-hash.scm"))
;=> (read "unknown # object")
;; a guarded load that fails gives back the position it was called from
(guard (e (#t (list (read-error? e) *load-pathname*))) (load "errors/unclosed-string.scm"))   ;=> (#t #f)
(guard (e (#t (list (error-object-message e) *load-pathname*))) (load "load/third-line-fails.scm"))   ;=> ("Wrong type in arg1" #f)

;; --- where an error happened: the procedures read from files ---
(load "errors/three-deep.scm")                              ;=> #t
;; inner called loop in its tail, so only loop's frames stand for it
(outer 5)
;=> ERROR: car: Wrong type in arg1 5
;.. ;   in loop at errors/three-deep.scm:10
;.. ;   in loop at errors/three-deep.scm:10
;.. ;   in loop at errors/three-deep.scm:10
;.. ;   in loop at errors/three-deep.scm:10
;.. ;   in middle at errors/three-deep.scm:6
;.. ;   in outer at errors/three-deep.scm:2
(thunk-caller)
;~ ;   in outer at errors/three-deep.scm:2
;.. ;   in thunk-caller at errors/three-deep.scm:15
(guard (e (#t (error-object-backtrace e))) (middle 'x))
;=> ((loop "errors/three-deep.scm" 10) (loop "errors/three-deep.scm" 10) (loop "errors/three-deep.scm" 10) (loop "errors/three-deep.scm" 10) (middle "errors/three-deep.scm" 6))
;; a lambda applied where it stands is part of the procedure around it, as a let is
(guard (e (#t (map car (error-object-backtrace e)))) (outer-error))
;=> (outer-error)
(outer-error)
;=> ERROR: from the file 1
;.. ;   in outer-error at errors/three-deep.scm:17
;; code typed at the prompt has no place
(define (here) (car (outer 7)))
(here)                                                      ;~ ;   in outer at errors/three-deep.scm:2
(guard (e (#t (error-object-backtrace e))) (car 1))         ;=> ()

;; --- the places of reader errors and of calls of non-procedures ---
(load "errors/unclosed-list.scm")
;=> "errors/unclosed-list.scm", line 5: ERROR: list: end of file in the datum begun on line 2
(load "errors/unclosed-string.scm")
;=> "errors/unclosed-string.scm", line 3: ERROR: string: end of file in the datum begun on line 1
(define (apply-it g) (g 1))
(apply-it 3)
;=> ERROR: Wrong type to apply:  3
;.. ; in expression: (... #@0+0 1)
;.. ; operator: g
;.. ; in scope:
;.. ;   (g)
(define four 4)
(four)                                                      ;~ ; operator: four
((car (list 1)) 2)                                          ;~ ; operator: (#@car (#@list 1))
(define (with-rest a . r) (r 1))
(with-rest 1 2)                                             ;~ ; operator: r
