;; Special forms: checks, results and the shapes they rewrite themselves into.

;; --- quote, if, and, or, begin ---
(quote a)                           ;=> a
''a                                 ;=> (quote a)
(if #f #f)                          ;=> #[unspecified]
(if '() 1 2)                        ;=> 1
(if 0 'yes)                         ;=> yes
(and)                               ;=> #t
(and 1 2)                           ;=> 2
(and 1 #f 2)                        ;=> #f
(or)                                ;=> #f
(or #f 3)                           ;=> 3
(or #f #f)                          ;=> #f
(quote)                             ;error: quote: Wrong type in arg1 ()
(if)                                ;error: if: Wrong type in arg1 (see errobj)
(if #t)                             ;error: if: Wrong type in arg1 (see errobj)
(if #f)                             ;error: if: Wrong type in arg1 (see errobj)
(and 1 . 2)                         ;error: and: Wrong type in arg1 (see errobj)
(begin 1 . 2)                       ;error: begin: Wrong type in arg1 (see errobj)
(begin)                             ;=> #[unspecified]

;; --- cond ---
(cond (#f 1) (else 2))              ;=> 2
(cond (else))                       ;=> else
(cond (3))                          ;=> 3
(cond (#f 1))                       ;=> #[unspecified]
(cond ((assv 2 '((1 . a) (2 . b))) => cdr))   ;=> b
(cond ((assv 2 '((1 . a) (2 . b))) => (lambda (p) (car p))))   ;=> 2
(cond (1 => 5))                     ;error: Wrong type to apply:  5
(cond (1 =>))                       ;error: cond: Wrong type in arg3 ()
(cond 5)                            ;error: cond: Wrong type in arg1 5
(cond (1 . 2))                      ;error: cond: Wrong type in arg2 2

;; --- case ---
(case 3 ((1 2) 'low) ((3 4) 'mid) (else 'high))   ;=> mid
(case 9 (else 1) ((9) 2))           ;=> 1
(case 5 ((1) 'a))                   ;=> #[unspecified]
(case 'x ((x)))                     ;error: case: Wrong type in arg1 (see errobj)
(case)                              ;error: case: Wrong type in arg1 (see errobj)

;; --- lambda and define ---
(lambda (x))                        ;error: lambda: Wrong type in arg1 (see errobj)
(define x)                          ;error: define: Wrong number of args to ()
(define 5 1)                        ;error: define: Wrong type in arg1 5
(define if 1)                       ;error: define: special form name bound as a variable: if
(define ((adder n) x) (+ n x))
((adder 2) 3)                       ;=> 5
(define saved-car car)
(define car cdr)                    ;warning: redefining built-in car
(car '(1 2))                        ;=> (2)
(define car saved-car)
(car '(1 2))                        ;=> 1
(define first car)
(define first cdr)                  ;=> #[unspecified]
(define (lambda-shape) (lambda (y) y))
(lambda-shape)                      ;=> #[CLOSURE (y) y]

;; --- special form names are no variables ---
;; binding one is reported by the form, the first time it runs
(define (f-cond cond) cond)         ;error: lambda: special form name bound as a variable: cond
(lambda (a . else) a)               ;error: lambda: special form name bound as a variable: else
(define (f-later) (lambda (x if) x))
(f-later)                           ;error: lambda: special form name bound as a variable: if
(let ((cond 1)) cond)               ;error: let: special form name bound as a variable: cond
(let cond ((i 1)) i)                ;error: let: special form name bound as a variable: cond
(let loop ((quote 1)) quote)        ;error: let: special form name bound as a variable: quote
(let* ((a 1) (cond 2)) cond)        ;error: let*: special form name bound as a variable: cond
(letrec ((cond 1)) cond)            ;error: letrec: special form name bound as a variable: cond
(do ((cond 1)) (#t cond))           ;error: do: special form name bound as a variable: cond
(define (inner-def) (define cond 1) cond)
(inner-def)                         ;error: define: special form name bound as a variable: cond
(define (inner-fun) (define (else) 1) 2)
(inner-fun)                         ;error: define: special form name bound as a variable: else
(define (f-cond x) x)
(f-cond 1)                          ;=> 1

;; --- a variable bound twice ---
(let ((x 1) (x 2)) x)               ;error: let: variable bound twice: x
(define (half-let) (let ((a 1) (b 2) (a 3)) a))
(half-let)                          ;error: let: variable bound twice: a
half-let                            ;=> #[CLOSURE () (let ((a 1) (b 2) (a 3)) a)]
(lambda (x y x) x)                  ;error: lambda: variable bound twice: x
((lambda (x . x) x) 1)              ;error: lambda: variable bound twice: x
(define (dup y y) y)                ;error: lambda: variable bound twice: y
(let loop ((i 0) (i 1)) i)          ;error: let: variable bound twice: i
(letrec ((a 1) (a 2)) a)            ;error: letrec: variable bound twice: a
(do ((i 0) (i 1)) (#t i))           ;error: do: variable bound twice: i
(let* ((x 1) (x (+ x 1))) x)        ;=> 2

;; --- set! ---
(let ((x 1)) (set! x 2) x)          ;=> 2
(set! undefined-name 1)             ;error: unbound variable:  undefined-name
(set! x)                            ;error: set!: Wrong type in arg1 (see errobj)
(set! 5 1)                          ;error: set!: Wrong type in arg1 5
(set! when 1)                       ;error: set!: syntactic keyword assigned:  when
(when #t 'still-a-macro)            ;=> still-a-macro
(define-syntax kw1 (syntax-rules () ((_) 1)))
(define (set-kw) (set! kw1 2))
(set-kw)                            ;error: set!: syntactic keyword assigned:  kw1
(set-kw)                            ;error: set!: syntactic keyword assigned:  kw1
(let-syntax ((m (syntax-rules () ((_) 1)))) (set! m 5))   ;error: set!: syntactic keyword assigned:  m

;; --- defined? ---
(defined? car)                      ;=> #t
(defined? if)                       ;=> #t
(defined? zz)                       ;=> #f
(define (probe) (defined? zz))
(probe)                             ;=> #f
(define zz 1)
(probe)                             ;=> #f
probe                               ;=> #[CLOSURE () (quote #f)]
(defined? zz)                       ;=> #t
(defined?)                          ;error: defined?: Wrong type in arg1 ()

;; --- let and named let ---
(define (f) (let ((a 1)) a))
(f)                                 ;=> 1
f                                   ;=> #[CLOSURE () ((lambda (a) #@0+0) 1)]
(f)                                 ;=> 1
(let loop ((i 0)) (if (< i 3) (loop (+ i 1)) i))   ;=> 3
(define (nl) (let loop ((i 0)) (if (< i 2) (loop (+ i 1)) i)))
(nl)                                ;=> 2
nl
;=> #[CLOSURE () ((letrec ((loop (lambda (i) (if (#@< #@0+0 2) (#@1+0 (#@+ #@0+0 1)) #@0+0)))) #@0+0) 0)]
(let () 5)                          ;=> 5
(let ())                            ;error: let: Wrong type in arg2 ()
(let ((a 1 2)) a)                   ;error: let: Wrong type in arg1 (see errobj)
(define (half-bad) (let ((a 1) (b)) a))
(half-bad)                          ;error: let: Wrong type in arg1 (see errobj)
half-bad                            ;=> #[CLOSURE () (let ((a 1) (b)) a)]
(let loop ((i 0)))                  ;error: let: Wrong type in arg1 (see errobj)
(let 5 1)                           ;error: let: Wrong type in arg1 (see errobj)

;; --- let* and letrec ---
(let* ((a 1) (b (+ a 1))) (list a b))   ;=> (1 2)
(let* () 7)                         ;=> 7
(let* ((a 1)))                      ;error: let*: Wrong type in arg1 (see errobj)
(let* ((a)) a)                      ;error: let*: Wrong type in arg1 (see errobj)
(let* (((d () ()) 536870913)) d)    ;error: let*: Wrong type in arg1 (see errobj)
(let* ((1 2)) 3)                    ;error: let*: Wrong type in arg1 (see errobj)
(letrec (((d) 1)) d)                ;error: letrec: Wrong type in arg1 (see errobj)
(letrec ((a (lambda () b)) (b 2)) (a))   ;=> 2
(letrec ((a b) (b 1)) a)            ;=> #[undefined]
(letrec ((ev? (lambda (n) (if (= n 0) #t (od? (- n 1))))) (od? (lambda (n) (if (= n 0) #f (ev? (- n 1)))))) (ev? 100))   ;=> #t
(letrec ((a (begin (set! a 5) 1))) a)   ;=> 1
(letrec ((b 2)) b)                  ;=> 2
(letrec ((a 1)))                    ;error: letrec: Wrong type in arg1 (see errobj)

;; --- do ---
(do ((i 0 (+ i 1)) (acc '() (cons i acc))) ((= i 3) acc))   ;=> (2 1 0)
(define (do0) (do ((i 0)) (#t i)))
(do0)                               ;=> 0
do0                                 ;=> #[CLOSURE () (do ((i 0 i)) (#t #@0+0))]
(do ((i 0 (+ i 1))) ((= i 2)))      ;=> #[unspecified]
(let ((v (make-vector 3))) (do ((i 0 (+ i 1))) ((= i 3) v) (vector-set! v i (* i i))))   ;=> #(0 1 4)
(map (lambda (p) (p)) (do ((i 0 (+ i 1)) (ps '() (cons (lambda () i) ps))) ((= i 3) ps)))   ;=> (2 1 0)
(do ((i 0 (+ i 1))))                ;error: do: Wrong type in arg1 (see errobj)
(do (5) (#t 1))                     ;error: do: Wrong type in arg1 (see errobj)

;; --- quasiquote ---
`(1 ,(+ 1 1) ,@(list 3 4))          ;=> (1 2 3 4)
`#(1 ,(+ 1 1))                      ;=> #(1 2)
`(1 `(2 ,(3 ,(+ 1 3))))             ;=> (1 (quasiquote (2 (unquote (3 4)))))
(quasiquote (1 (quasiquote (2 (unquote (3 (unquote (+ 1 3))))))))   ;=> (1 (quasiquote (2 (unquote (3 4)))))
`(a . ,(+ 1 2))                     ;=> (a . 3)
`(,@'(1 2) . 3)                     ;=> (1 2 . 3)
(let ((x 5)) `(x ,x))               ;=> (x 5)
(quasiquote 1 2)                    ;error: quasiquote: Wrong type in arg1 (see errobj)
`(1 (unquote))                      ;error: quasiquote: Wrong type in arg1 ()

;; --- a body that defines after a call defines on every call ---
(define defines-late (lambda () (list 'a) (define x 1) x))
(list (defines-late) (defines-late) (defines-late))  ;=> (1 1 1)
