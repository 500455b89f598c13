;; The derived forms: when, unless, letrec*, case with =>, cond-expand,
;; the multiple-value binders, case-lambda, define-record-type, promises,
;; parameters, assert, and-let*, cut and cute.

;; --- when and unless ---
(when #t 1 2)                       ;=> 2
(when #f 1)                         ;=> #[unspecified]
(unless #f 1 2)                     ;=> 2
(unless #t 1)                       ;=> #[unspecified]
(when)                              ;error: when: Wrong type in arg1 (see errobj)
(let ((if list)) (when 1 'ok))      ;error: let: special form name bound as a variable: if
(define-syntax while
  (syntax-rules () ((_ c body ...) (let lp () (when c body ... (lp))))))
(define (count-to n) (let ((i 0)) (while (< i n) (set! i (+ i 1))) i))
(count-to 5)                        ;=> 5
count-to
;=> #[CLOSURE (n) ((lambda (i) ((letrec ((lp (lambda () (if (#@< #@2+0 #@3+0) (begin (set! #@2+0 (#@+ #@2+0 1)) (#@1+0)))))) #@0+0)) #@0+0) 0)]

;; --- letrec* ---
(letrec* ((a 1) (b (+ a 1))) (list a b))   ;=> (1 2)
(letrec* ((ev? (lambda (n) (if (= n 0) #t (od? (- n 1)))))
          (od? (lambda (n) (if (= n 0) #f (ev? (- n 1))))))
  (ev? 10))                         ;=> #t
(letrec* () 5)                      ;=> 5
(letrec* ((x 1)) (define y (+ x 1)) (list x y))   ;=> (1 2)
(letrec* ((a)) a)                   ;error: letrec*: Wrong type in arg1 (see errobj)

;; --- case with => ---
(case 2 ((1 2) => (lambda (k) (* k 10))) (else 'no))   ;=> 20
(case 7 ((1 2) 'low) (else => (lambda (k) (list k))))  ;=> (7)
(case 'a ((a) => symbol->string))   ;=> "a"
(case 3 ((3) => 5))                 ;error: Wrong type to apply:  5

;; --- cond-expand and features ---
(memq 'r7rs (features))             ;=> (r7rs exact-closed kav linux posix unix x86-64 lp64 little-endian)
(memq 'ratios (features))           ;=> #f
(memq 'full-unicode (features))     ;=> #f
(cond-expand (kav 'yes) (else 'no)) ;=> yes
(cond-expand (no-such 'yes) (else 'no))   ;=> no
(cond-expand ((and r7rs (not ratios)) 'a) (else 'b))   ;=> a
(cond-expand ((or no-such lp64) 'a))   ;=> a
(cond-expand ((library (scheme base)) 'lib) (else 'none))   ;=> lib
(cond-expand ((library (srfi 1)) 'lib) (else 'none))   ;=> lib
(cond-expand ((library (srfi 13)) 'lib) (else 'none))   ;=> none
(cond-expand (no-such 1))           ;=> #[unspecified]
(cond-expand ((bogus x) 1))         ;error: cond-expand: Wrong type in arg1 (see errobj)
(define (ce) (cond-expand (kav (define z 3) (* z 2))))
(ce)                                ;=> 6

;; --- let-values, let*-values, receive, define-values ---
(let-values (((a b) (values 1 2)) ((c) (values 3))) (list a b c))   ;=> (1 2 3)
(let ((a 'outer)) (let-values (((a) (values 1)) ((b) (values a))) (list a b)))   ;=> (1 outer)
(let*-values (((a b) (values 1 2)) ((c) (values (+ a b)))) (list a b c))   ;=> (1 2 3)
(let-values (((a . rest) (values 1 2 3)) (all (values 4 5))) (list a rest all))   ;=> (1 (2 3) (4 5))
(let-values () 'empty)              ;=> empty
(let-values (((a b) (values 1))) a) ;error: apply: Wrong number of args to #[CLOSURE (a b) a]
(receive (a . r) (values 1 2 3) (list a r))   ;=> (1 (2 3))
(receive all (values) all)          ;=> ()
(define-values (q r) (values 7 2))
(list q r)                          ;=> (7 2)
(define-values all-of (values 1 2))
all-of                              ;=> (1 2)
(define-values (h . t) (values 1 2 3))
(list h t)                          ;=> (1 (2 3))
(define (dv) (define-values (x y) (values 1 2)) (+ x y))
(dv)                                ;=> 3
(let ((call-with-values #f) (apply #f)) (receive (a) (values 1) a))   ;=> 1
;; a wrong count of values names the variables
(define-values (q r) (values 1 2 3))   ;error: define-values: 3 values for (q r)
(define-values (q r . s) (values 1))   ;error: define-values: 1 value for (q r . s)
(define-values (q) (values))        ;error: define-values: 0 values for (q)
(define (dv-bad) (define-values (x y) (values 1)) x)
(dv-bad)                            ;error: define-values: 1 value for (x y)
(define-syntax def2 (syntax-rules () ((_ e) (define-values (tmp1 tmp2) e))))
(def2 (values 1 2 3))               ;error: define-values: 3 values for (tmp1 tmp2)

;; --- case-lambda ---
(define plus (case-lambda ((a) a) ((a b) (+ a b)) ((a b . rest) (apply + a b rest))))
(list (plus 1) (plus 1 2) (plus 1 2 3 4))   ;=> (1 3 10)
(define opt (case-lambda (() 'none) ((a) (list 'one a)) (all (cons 'many all))))
(list (opt) (opt 1) (opt 1 2))      ;=> (none (one 1) (many 1 2))
(define two (case-lambda ((a) a) ((a b) b)))
(two 1 2 3)                         ;error: two: Wrong number of args to (1 2 3)
(let ((length car)) ((case-lambda ((a) 'one) ((a b) 'two)) 1 2))   ;=> two

;; --- define-record-type ---
(define-record-type <point> (make-point x y) point? (x point-x set-point-x!) (y point-y))
(define p (make-point 1 2))
p                                   ;=> #[point 1 2]
(list (point? p) (point? 5) (point? (vector 1 2)))   ;=> (#t #f #f)
(list (point-x p) (point-y p))      ;=> (1 2)
(set-point-x! p 10)
p                                   ;=> #[point 10 2]
(point-y 5)                         ;error: point-y: Wrong type in arg1 5
(set-point-x! 'a 1)                 ;error: set-point-x!: Wrong type in arg1 a
(make-point 1)                      ;error: Wrong number of args to #[CLOSURE (x y) (#@make-record (quote #[record-type point]) #@0+0 #@0+1)]
<point>                             ;=> #[record-type point]
(define-record-type node (make-node next) node? (val node-val) (next node-next))
(node-val (make-node '()))          ;=> #f
(define-record-type <other> (make-other x y) other? (x other-x) (y other-y))
(point? (make-other 1 2))           ;=> #f
(point-x (make-other 1 2))          ;error: point-x: Wrong type in arg1 (see errobj)
(let ((a (make-point 1 2))) (list (eqv? a a) (eqv? a (make-point 1 2)) (equal? a a)))   ;=> (#t #f #t)
(define (local-rec) (define-record-type pt (mk a) pt? (a pt-a)) (pt-a (mk 9)))
(local-rec)                         ;=> 9
(define-record-type <bad> (make-bad z) bad? (x bad-x))   ;error: define-record-type: Wrong type in arg1 z

;; --- promises ---
(define pr (delay (begin (display "once ") 5)))
(promise? pr)                       ;=> #t
(force pr)                          ;=> once 5
(force pr)                          ;=> 5
pr                                  ;=> #[promise]
(force (make-promise 7))            ;=> 7
(let ((q (make-promise 1))) (eq? q (make-promise q)))   ;=> #t
(force 3)                           ;=> 3
(promise? 3)                        ;=> #f
(define (countdown n) (delay-force (if (= n 0) (delay 'done) (countdown (- n 1)))))
(force (countdown 1000000))         ;=> done
(define r-count 0)
(define reentrant (delay (begin (set! r-count (+ r-count 1)) (if (> r-count 5) r-count (force reentrant)))))
(force reentrant)                   ;=> 6
(force reentrant)                   ;=> 6
(force (delay-force 5))             ;error: delay-force: Wrong type in arg1 5

;; --- parameters ---
(define radix (make-parameter 10))
(radix)                             ;=> 10
(define doubled (make-parameter 10 (lambda (x) (* x 2))))
(doubled)                           ;=> 20
(parameterize ((doubled 5) (radix 2)) (list (doubled) (radix)))   ;=> (10 2)
(list (doubled) (radix))            ;=> (20 10)
(parameterize ((radix 16)) (parameterize ((radix 8)) (radix)))   ;=> 8
(parameterize ((radix 3)) (car 1))  ;error: car: Wrong type in arg1 1
(radix)                             ;=> 10
(define k #f)
(define trail '())
(parameterize ((radix 2)) (call-with-current-continuation (lambda (c) (set! k c))) (set! trail (cons (radix) trail)))
(radix)                             ;=> 10
(if (< (length trail) 2) (k #f))
trail                               ;=> (2 2)
(radix)                             ;=> 10
(call-with-current-continuation (lambda (out) (parameterize ((radix 5)) (out 1))))   ;=> 1
(radix)                             ;=> 10
(parameterize () 'none)             ;=> none
(parameterize ((car 1)) 2)          ;error: parameterize: Wrong type in arg1 (see errobj)
(make-parameter 1 2)                ;error: make-parameter: Wrong type in arg2 2
(radix 1)                           ;error: Wrong number of args to #[CLOSURE () #@1+0]

;; --- assert ---
(assert (= 1 1))                    ;=> #[unspecified]
(assert (= 1 2))                    ;error: assert: assertion failed: (= 1 2)
(define (positive n) (assert (> n 0)) n)
(positive 3)                        ;=> 3
(positive -3)                       ;error: assert: assertion failed: (> n 0)
(assert)                            ;error: assert: Wrong type in arg1 (see errobj)

;; --- quasiquote ---
(define qs '(2 3))
`(1 . ,@qs)                         ;=> (1 2 3)
`(1 ,@qs . 4)                       ;=> (1 2 3 . 4)
`(,@qs . ,@qs)                      ;=> (2 3 2 3)
`(0 . ,qs)                          ;=> (0 2 3)
`#(1 ,@qs 4)                        ;=> #(1 2 3 4)
`(1 `(2 ,(3 ,(+ 1 3))))             ;=> (1 (quasiquote (2 (unquote (3 4)))))
`(1 `(2 . ,@(3 ,@qs)))              ;=> (1 (quasiquote (2 unquote-splicing (3 2 3))))
`(1 . ,@5)                          ;=> (1 . 5)

;; --- the derived forms' own procedures leave a program's names alone ---
(define (record-ref a b) 'mine)
(define-record-type pt (make-pt x) pt? (x pt-x))
(list (pt-x (make-pt 3)) (record-ref 1 2))  ;=> (3 mine)
(define (not-a-parameter make-parameter) (lambda () 1))
(parameterize (((not-a-parameter 5) 2)) 'x)  ;error: parameterize: Wrong type in arg1 (see errobj)

;; --- and-let* ---
(and-let* ((x 5) ((> x 3)) (y (* x 2))) (+ x y))   ;=> 15
(and-let* ((x 5) ((> x 10))) 'no)                  ;=> #f
(list (and-let* ()) (and-let* () 1 2) (and-let* ((x 5))) (and-let* ((x #f) (y (car x))) y))  ;=> (#t 2 5 #f)
(define al-z 7)
(list (and-let* (al-z ((odd? al-z))) 'odd) (and-let* ((p (assq 'b '((a . 1) (b . 2)))) (v (cdr p))) v))  ;=> (odd 2)
;; the body is a body: it may define
(and-let* ((x 2)) (define y 3) (* x y))            ;=> 6
(and-let* ((1 2)) 3)                               ;error: and-let*: Wrong type in arg1 (see errobj)
(and-let* x)                                       ;error: and-let*: Wrong type in arg1 (see errobj)

;; --- cut and cute ---
(list ((cut cons <> 2) 1) ((cut list 1 <> 3 <>) 2 4) ((cut list <...>) 1 2 3) ((cut list 1 <> <...>) 2 3 4) ((cut <> 1 2) +))
;=> ((1 . 2) (1 2 3 4) (1 2 3) (1 2 3 4) 3)
(map (cut * 2 <>) '(1 2 3))                        ;=> (2 4 6)
;; cute evaluates the other expressions once, when it makes the procedure
(define cn 0)
(define cf (cute list (begin (set! cn (+ cn 1)) cn) <>))
(list (cf 'a) (cf 'b) cn)                          ;=> ((1 a) (1 b) 1)
(define cg (cut list (begin (set! cn (+ cn 1)) cn) <>))
(list (cg 'a) (cg 'b) cn)                          ;=> ((2 a) (3 b) 3)
((cut list <>) 1 2)                                ;~ Wrong number of args
(cut list <...> 1)                                 ;error: cut: Wrong type in arg1 (see errobj)
(cut)                                              ;error: cut: Wrong type in arg1 (see errobj)
