;; Evaluation: variables and their memoization, calls, argument counts.

;; --- self-evaluating data and bare symbols ---
5                                   ;=> 5
"abc"                               ;=> "abc"
#(1 2)                              ;=> #(1 2)
car                                 ;=> #[primitive-procedure car]
undefined-name                      ;error: unbound variable:  undefined-name
undefined-name
;=> ERROR: unbound variable:  undefined-name
;.. ; in expression: undefined-name
;.. ; in top level environment.

;; --- memoized references ---
(define x 1)
(define (f) x)
(f)                                 ;=> 1
f                                   ;=> #[CLOSURE () #@x]
(set! x 2)
(f)                                 ;=> 2
(define x 3)
(f)                                 ;=> 3
((lambda (a . r) r) 1 2 3)          ;=> (2 3)
((lambda r r))                      ;=> ()
(define (g0 a . r) (list a r))
(g0 1 2)                            ;=> (1 (2))
g0                                  ;=> #[CLOSURE (a . r) (#@list #@0+0 #@0-1)]
(define (h r) r)
(h 4)                               ;=> 4
h                                   ;=> #[CLOSURE (r) #@0+0]
(let* ((a 1) (b a)) b)              ;=> 1
(define (g) (define a 1) (define b 2) (list a b))
(g)                                 ;=> (1 2)
(g)                                 ;=> (1 2)
g                                   ;=> #[CLOSURE () (define a 1) (define b 2) (#@list #@0+1 #@0+0)]
(define (deep n) (lambda (y) (+ n y)))
((deep 1) 2)                        ;=> 3

;; --- calls ---
(1 2 3)                             ;error: Wrong type to apply:  (see errobj)
("abc" 1)                           ;error: Wrong type to apply:  (see errobj)
(#t 1)                              ;error: Wrong type to apply:  #t
((if #t car cdr) '(1 2))            ;=> 1
(begin 1 2 3)                       ;=> 3
(begin (display 1) 2)               ;=> 12
(list (begin (display "a") 1) (begin (display "b") 2))   ;=> ab(1 2)
(+ 1 (quote a) (begin (display "c") 3))                  ;~ ERROR: +: Wrong type in arg

;; --- argument counts ---
(car 1 2)                           ;error: Wrong number of args to #[primitive-procedure car]
(cons 1)                            ;error: Wrong number of args to #[primitive-procedure cons]
(define (one x) x)
(one)                               ;error: Wrong number of args to #[CLOSURE (x) x]
(one)                               ;error: Wrong number of args to #[CLOSURE (x) x]
(one 1 2)                           ;error: Wrong number of args to #[CLOSURE (x) x]
((lambda (x) x))                    ;error: Wrong number of args to #[CLOSURE (x) x]
(define (two a b) a)
(define (call-it f) (f 1))
(call-it one)                       ;=> 1
(call-it two)                       ;error: Wrong number of args to #[CLOSURE (a b) a]
(one 1 . 2)                         ;error: Wrong number of args to #[CLOSURE (x) #@0+0]
(car '(1) . 2)                      ;error: Wrong number of args to #[primitive-procedure car]
(list 1 2 . 3)                      ;error: Wrong number of args to #[primitive-procedure list]
(+ 1 2 3 . 4)                       ;error: Wrong number of args to #[primitive-procedure +]
(cond ((assv 2 '((1 . a) (2 . b))) => two))   ;error: Wrong number of args to #[CLOSURE (a b) a]

;; --- c[ad]+r and the double-function wrapper ---
(cadr '(1 2))                       ;=> 2
(cadr '(1))                         ;error: cadr: Wrong type in arg1 ()
(cddddr '(1 2 3 4 5))               ;=> (5)

;; --- the scope lines of a report ---
(define (bad-inner p q) (car p))
(bad-inner 5 6)
;=> ERROR: car: Wrong type in arg1 5
(define (shows-scope a) (let ((b 2)) (undefined-thing a b)))
(shows-scope 1)
;=> ERROR: unbound variable:  undefined-thing
;.. ; in expression: (... undefined-thing a b)
;.. ; in scope:
;..;   (b)
;..;   (a)


;; --- one-argument primitives called from inside an expression ---
(define (inner-car x) (list (car x) (abs (cadr x)) (sqrt (caddr x))))
(inner-car '(1 -2 16))              ;=> (1 2 +4.0)
(inner-car (quote (1 -2 a)))        ;error: sqrt: Wrong type in arg1 a
(list (not (car '(#f))))            ;=> (#t)
(list (vector-length 3))            ;error: vector-length: Wrong type in arg1 3
(list (abs . 1))                    ;error: Wrong number of args to #[primitive-procedure abs]
(list (abs 1 . 2))                  ;error: Wrong number of args to #[primitive-procedure abs]
(define (uses-abs x) (list (abs x)))
(uses-abs -3)                       ;=> (3)
(define (abs x) 'mine)              ;warning: redefining built-in abs
(uses-abs -3)                       ;=> (mine)
(define abs car)
(uses-abs '(7))                     ;=> (7)
(list (vector-ref (vector 1 2) 5))  ;error: vector-ref: Argument out of range 5
(list (cons 1 . 2))                 ;error: Wrong number of args to #[primitive-procedure cons]
(list (+ 'a 1))                     ;error: +: Wrong type in arg1 a
(list (+ 536870911 1) (cons (abs -1) (car '(2))))   ;error: +: numerical overflow -536870912
(define k-inner #f)
(list (car (call-with-current-continuation (lambda (k) (set! k-inner k) '(1)))))   ;=> (1)
(k-inner '(2))                      ;=> (2)

;; --- a call site's count is checked again for each procedure it calls ---
(define (callee x) x)
(define (caller) (callee 1))
(caller)                            ;=> 1
(caller)                            ;=> 1
(define (callee x y) x)
(caller)                            ;error: Wrong number of args to #[CLOSURE (x y) x]
(define (callee . r) r)
(caller)                            ;=> (1)
(define (pick f) (f 1 2))
(pick (lambda (a b) b))             ;=> 2
(pick (lambda (a) a))               ;error: Wrong number of args to #[CLOSURE (a) a]
(pick (lambda (a b) b))             ;=> 2
