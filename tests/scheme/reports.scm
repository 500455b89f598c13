;; What an error report shows: the culprit itself, exactly the active calls,
;; the procedure a wrong count calls, the smaller reports.

;; --- the object behind (see errobj) ---
(car "Grace")
;=> ERROR: car: Wrong type in arg1 (see errobj)
;.. ; object: "Grace"
errobj                                          ;=> "Grace"
(car 1.5)                                       ;~ ; object: +1.5
(vector-ref (list 'bad-age "-3") 0)             ;~ ; object: (bad-age "-3")
(define-record-type <point> (make-point x y) point? (x point-x) (y point-y))
(car (make-point 1 2))                          ;~ ; object: #[point 1 2]
(car (guard (e (#t e)) (error "bad thing:" 7)))  ;~ ; object: #[error-object "bad thing:" 7]
(raise (list 'bad-age "-3"))
;=> ERROR: raise: uncaught exception (see errobj)
;.. ; object: (bad-age "-3")
(define h (make-hash-table))
(hash-table-ref h "no-such-key")                ;~ ; object: "no-such-key"
(vector-ref (make-string 300 #\a) 0)
;~ ; object: "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...
;; circular data end the report, cut where the object would go on
(define ring (list 1 2))
(set-cdr! (cdr ring) ring)
(vector-ref ring 0)
;~ ; object: (1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2...
(define deep-ring (list 1))
(set-car! deep-ring deep-ring)
(vector-ref deep-ring 0)                        ;~ ; object: ((((((((
(error "around:" ring)                          ;~ ERROR: around: (1 2 1 2 1 2
(car ring)                                      ;=> 1
;; an immediate or a symbol is in the line already, and gets no second one
(car 'sym)                                      ;=> ERROR: car: Wrong type in arg1 sym

;; --- exactly the active calls ---
(load "reports/calls.scm")                      ;=> #t
;; sq returned before the failing car
(after-return 5)
;=> ERROR: car: Wrong type in arg1 5
;.. ;   in after-return at reports/calls.scm:3
;; the named let called itself in its tail, and counted called it in its own
(counted 5)
;=> ERROR: car: Wrong type in arg1 5
;.. ;   in loop at reports/calls.scm:4
;; the lambda for-each calls hands its call of f on in its tail
(each '(1))
;=> ERROR: car: Wrong type in arg1 1
;.. ;   in f at reports/calls.scm:5
;.. ;   in each at reports/calls.scm:6
(mapped '(1))
;=> ERROR: car: Wrong type in arg1 1
;.. ;   in f at reports/calls.scm:5
;.. ;   in lambda at reports/calls.scm:7
;.. ;   in mapped at reports/calls.scm:7
(tail-caller 5)
;=> ERROR: car: Wrong type in arg1 5
;.. ;   in f at reports/calls.scm:5
(receiver '(1))
;=> ERROR: car: Wrong type in arg1 #t
;.. ;   in f at reports/calls.scm:5
(a 5)
;=> ERROR: car: Wrong type in arg1 5
;.. ;   in f at reports/calls.scm:5
;.. ;   in c at reports/calls.scm:11
;.. ;   in b at reports/calls.scm:10
;.. ;   in a at reports/calls.scm:9
;; the ten innermost of a deep recursion
(down 12)
;=> ERROR: car: Wrong type in arg1 bottom
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;.. ;   in down at reports/calls.scm:12
;; validate returned before the vector-ref failed
(guard (e (#t (error-object-backtrace e))) (check-then-fail 5))
;=> ((check-then-fail "reports/calls.scm" 14))
(guard (e (#t (error-object-backtrace e))) (check-then-fail -1))
;=> ((validate "reports/calls.scm" 13) (check-then-fail "reports/calls.scm" 14))
;; a guard whose clauses do not take the error raises it again, with its calls
(guarded 5)
;=> ERROR: car: Wrong type in arg1 5
;.. ;   in f at reports/calls.scm:5
;.. ;   in guarded at reports/calls.scm:15
;; a file whose procedure never ran
(load "reports/helper.scm")
;=> "reports/helper.scm", line 2: ERROR: car: Wrong type in arg1 5
;; a continuation that comes back into a call brings its record back
(define k-again #f)
(define (inner-k) (call-with-current-continuation (lambda (k) (set! k-again k) 1)))
(define n-times 0)
(guard (e (#t (map car (error-object-backtrace e)))) (f (list (inner-k))) (set! n-times (+ n-times 1)) (if (< n-times 2) (k-again 'x) (car 'done)))
;=> ()

;; --- a wrong count names the procedure ---
(area 1)
;=> ERROR: Wrong number of args to #[CLOSURE (w h) (* w h)]
;.. ; procedure area takes 2 arguments, given 1
;.. ; in expression: (... #@area 1)
;.. ; in top level environment.
;; errobj then holds the closure, and names nothing
(define (volume a b) (* a b))
(volume 1)                                      ;~ ; procedure volume takes 2 arguments, given 1
(volume 1 2 3)                                  ;~ ; procedure volume takes 2 arguments, given 3
(define (at-least-two a b . more) a)
(at-least-two 1)                                ;~ ; procedure at-least-two takes at least 2 arguments, given 1
((lambda (x) x))                                ;~ ; procedure lambda takes 1 argument, given 0
(car 1 2)                                       ;~ ; procedure car takes 1 argument, given 2
(apply cons '(1))
;=> ERROR: apply: Wrong number of args to #[primitive-procedure cons]
;.. ; procedure cons takes 2 arguments, given 1
(define shape (case-lambda ((r) (* r r)) ((w h) (* w h))))
(shape 1 2 3)
;=> ERROR: shape: Wrong number of args to (1 2 3)
;.. ; procedure shape takes 1 or 2 arguments, given 3
(shape 2 3)                                     ;=> 6
((case-lambda ((a) a) ((a b . c) b)))
;=> ERROR: case-lambda: Wrong number of args to ()
;.. ; procedure case-lambda takes 1 or at least 2 arguments, given 0
(guard (e (#t (error-object-message e))) (shape))   ;=> "Wrong number of args to"

;; --- handler variables recover every time ---
(define arithmetic-error #f)
(define (safe-quotient a b)
  (call-with-current-continuation
    (lambda (k) (set! arithmetic-error (lambda () (k 'none))) (quotient a b))))
(list (safe-quotient 7 2) (safe-quotient 1 0) (safe-quotient 1 0) (safe-quotient 9 3) (safe-quotient 2 0))
;=> (3 none none 3 none)
(safe-quotient 1 0)                             ;=> none
(set! arithmetic-error #f)
;; a later error reports itself, and nothing of the overflows
(car 5)                                         ;=> ERROR: car: Wrong type in arg1 5

;; --- the smaller reports ---
(error 'my-proc "went wrong:" 42)               ;=> ERROR: my-proc: went wrong: 42
(guard (e (#t (list (error-object-procedure e) (error-object-message e) (error-object-irritants e))))
  (error 'my-proc "went wrong:" 42))
;=> (my-proc "went wrong:" (42))
(error "went wrong:" 'my-proc 42)               ;=> ERROR: went wrong: my-proc 42
(guard (e (#t (error-object-procedure e))) (error "m" 1))   ;=> #f
(string-append "n=" 42)                         ;=> ERROR: string-append: Wrong type in arg2 42
(string-append "a" "b" "c" "d" "e" 'f)          ;error: string-append: Wrong type in arg6 f
(list-ref '(1 2) 5)                             ;=> ERROR: list-ref: Argument out of range 5
(list-ref '(1 2) 2)                             ;error: list-ref: Argument out of range 2
(list-ref '(1 2 . 3) 2)                         ;error: list-ref: Wrong type in arg1 3
(read (open-input-string "(1 2"))               ;=> ERROR: list: end of file in the datum begun at character 1
(let ((p (open-input-string "(a) \"bc"))) (read p) (read p))
;=> ERROR: string: end of file in the datum begun at character 5
(read (open-input-string "(a #(1"))             ;error: vector: end of file in the datum begun at character 1
