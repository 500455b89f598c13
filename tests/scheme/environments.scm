;; eval and the environment specifiers.

;; --- eval ---
(eval '(+ 1 2))                     ;=> 3
(eval '(* 2 3) (interaction-environment))  ;=> 6
(eval '(if #f 1 2) (scheme-report-environment 5))  ;=> 2
(eval '(let ((x 4)) (* x x)) (null-environment 5))  ;=> 16
(eval ''sym (environment '(scheme base) '(scheme write)))  ;=> sym
(list (eval 5) (eval "s") (eval #\c) (eval #(1 2)) (eval car))  ;=> (5 "s" #\c #(1 2) #[primitive-procedure car])
(define x 10)
(eval 'x)                           ;=> 10
;; definitions go into the global environment
(eval '(define (twice y) (* 2 y)) (interaction-environment))
(twice 21)                          ;=> 42
;; the expression given is not rewritten, and may be evaluated again
(define e (list '+ 'x 1))
(list (eval e) e (eval e))          ;=> (11 (+ x 1) 11)
(set! x 20)
(eval e)                            ;=> 21
;; quoted data comes back itself
(define l (list 1 2))
(eq? (eval (list 'quote l)) l)      ;=> #t
;; eval is not a special form: its argument is evaluated first
(eval (list 'car (list 'quote '(a b))))  ;=> a
(eval '(car 5))                     ;error: car: Wrong type in arg1 5
(eval 'unbound-in-eval)             ;error: unbound variable:  unbound-in-eval
(eval '(+ 1 2) 'env)                ;error: eval: Wrong type in arg2 env
(define circ (list '+ 1 2))
(set-cdr! (cddr circ) circ)
(eval circ)                         ;error: eval: Wrong type in arg1 (see errobj)

;; --- the specifiers ---
(interaction-environment)           ;=> #[environment interaction-environment]
(scheme-report-environment 5)       ;=> #[environment scheme-report-environment]
(null-environment 5)                ;=> #[environment null-environment]
(environment)                       ;=> #[environment environment]
(scheme-report-environment 7)       ;error: scheme-report-environment: Argument out of range 7
(null-environment 'five)            ;error: null-environment: Wrong type in arg1 five
(environment '(scheme base) 'base)  ;error: environment: Wrong type in arg2 base
