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
(caddr '(1 2 3))                    ;=> 3
(cdadr '(1 (2 3)))                  ;=> (3)
(caaaar '((((1)))))                 ;=> 1
(cdar '((1 . 2)))                   ;=> 2
(apply cddr '((1 2 3)))             ;=> (3)
(map cadr '((1 2) (3 4)))           ;=> (2 4)
(caddr '(1 2))                      ;error: caddr: Wrong type in arg1 ()
(cadar '((1) 2))                    ;error: cadar: Wrong type in arg1 ()
(cdadr '(1 2))                      ;error: cdadr: Wrong type in arg1 2
(cdddar '(5))                       ;error: cdddar: Wrong type in arg1 5
(cdr (cdr '(1)))                    ;error: cdr: Wrong type in arg1 ()
(sqrt 'x)                           ;error: sqrt: Wrong type in arg1 x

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
;; the names added beside the dialect's own are redefined quietly
(define (filter p l) 'mine)         ;=> #[unspecified]
(define (fold f a l) 'mine)         ;=> #[unspecified]
(define (take l n) 'mine)           ;=> #[unspecified]
(define (count p l) 'mine)          ;=> #[unspecified]
(define (exact x) 'mine)            ;=> #[unspecified]
(define (list-index p l) 'mine)     ;=> #[unspecified]
(list (filter odd? '(1 2)) (exact 1.5))  ;=> (mine mine)
(define (vector-fill! v x) 'mine)   ;warning: redefining built-in vector-fill!
(list (vector-ref (vector 1 2) 5))  ;error: vector-ref: Argument out of range 5
(list (cons 1 . 2))                 ;error: Wrong number of args to #[primitive-procedure cons]
(list (+ 'a 1))                     ;error: +: Wrong type in arg1 a
(list (+ 536870911 1) (cons (abs -1) (car '(2))))   ;error: +: numerical overflow -536870912
(define k-inner #f)
(list (car (call-with-current-continuation (lambda (k) (set! k-inner k) '(1)))))   ;=> (1)
(k-inner '(2))                      ;=> (2)

;; --- three-argument primitives as statements, operands and tail calls ---
(define v3 (make-vector 3 0))
(define s3 (make-string 3 #\a))
(define trail '())
(define (note x) (set! trail (cons x trail)) x)
(define (order-of-3)
  (set! trail '())
  (vector-set! (note v3) (note 1) (note 'z))
  (note (substring (note "hello") (note 1) (note 3)))
  (do ((i 0 (+ i 1))) ((= i 1)) (string-set! (note s3) (note i) (note #\b)))
  (vector-set! (note v3) (note 2) (note 'w)))
(order-of-3)
(reverse trail)
;=> (#(0 z w) 1 z "hello" 1 3 "el" "baa" 0 #\b #(0 z w) 2 w)
(define (st-vs i) (vector-set! v3 i 1) 'after)
(st-vs 3)                           ;error: vector-set!: Argument out of range 3
(st-vs 'a)                          ;error: vector-set!: Wrong type in arg2 a
(define (op-vs x) (list (vector-set! x 0 1)))
(op-vs 'x)                          ;error: vector-set!: Wrong type in arg1 x
(define (st-ss c) (string-set! s3 0 c) 'after)
(st-ss 5)                           ;error: string-set!: Wrong type in arg3 5
(define (st-sub a) (substring "abc" a 1) 'after)
(st-sub 'q)                         ;error: substring: Wrong type in arg2 q
(define (op-sub a b) (list (substring "abc" a b)))
(op-sub 0 9)                        ;error: substring: Argument out of range 9
(op-sub 1 2)                        ;=> ("b")
(define (st-unbound) (vector-set! v3 0 no-such-thing) 'after)
(st-unbound)
;=> ERROR: unbound variable:  no-such-thing
;.. ; in expression: (... no-such-thing)
;.. ; in scope:
;..;   ()
(define (st-few) (vector-set! v3 0) 'after)
(st-few)                            ;error: Wrong number of args to #[primitive-procedure vector-set!]
(define (op-many) (list (vector-set! v3 0 1 2)))
(op-many)
;=> ERROR: Wrong number of args to #[primitive-procedure vector-set!]
;.. ; procedure vector-set! takes 3 arguments, given 4
;.. ; in expression: (... 1 2)
;.. ; in scope:
;..;   ()
(define (st-dotted) (vector-set! v3 0 . 1) 'after)
(st-dotted)                         ;error: Wrong number of args to #[primitive-procedure vector-set!]
(define np 5)
(define (st-np) (np 1 2 3) 'after)
(st-np)
;=> ERROR: Wrong type to apply:  5
;.. ; in expression: (... #@np 1 2 3)
;.. ; operator: np
;.. ; in scope:
;..;   ()
(define put vector-set!)
(define (use-put) (put v3 0 'p) (list (put v3 1 'q)) (vector->list v3))
(use-put)                           ;=> (p q w)
(define (put a b c) (note 'mine))
(set! trail '())
(use-put)                           ;=> (p q w)
trail                               ;=> (mine mine)
(define k3 #f)
(define (cc-stmt)
  (vector-set! v3 (call/cc (lambda (k) (set! k3 k) 0)) 'c)
  (vector->list v3))
(cc-stmt)                           ;=> (c q w)
(k3 2)                              ;=> (c q c)
(define (cc-op) (list (substring "hello" 1 (call/cc (lambda (k) (set! k3 k) 2)))))
(cc-op)                             ;=> ("e")
(k3 4)                              ;=> ("ell")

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
