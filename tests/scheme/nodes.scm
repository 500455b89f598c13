;; From its second call on a closure's body runs from a tree decoded from
;; its code; nothing a program can see changes. The differential run gives
;; every topic with decoding on and off; these rows are the cases where the
;; tree and the list code could part.

;; --- printed code after 0, 1, 2 and 3 calls ---
(define (f x) (if (< x 0) (g x) (+ x 1)))
f                                   ;=> #[CLOSURE (x) (if (< x 0) (g x) (+ x 1))]
(f 1)                               ;=> 2
f                                   ;=> #[CLOSURE (x) (if (#@< #@0+0 0) (g x) (#@+ #@0+0 1))]
(f 2)                               ;=> 3
(f 3)                               ;=> 4
f                                   ;=> #[CLOSURE (x) (if (#@< #@0+0 0) (g x) (#@+ #@0+0 1))]
(define (g x) (- x))
(f -5)                              ;=> 5
f                                   ;=> #[CLOSURE (x) (if (#@< #@0+0 0) (#@g #@0+0) (#@+ #@0+0 1))]
(define (h n) (let loop ((i 0) (a '())) (if (< i n) (loop (+ i 1) (cons i a)) a)))
(list (h 3) (h 2) (h 1))            ;=> ((2 1 0) (1 0) (0))
h
;=> #[CLOSURE (n) ((letrec ((loop (lambda (i a) (if (#@< #@0+0 #@2+0) (#@1+0 (#@+ #@0+0 1) (#@cons #@0+0 #@0+1)) #@0+1)))) #@0+0) 0 (quote ()))]
(define (d n) (do ((i 0 (+ i 1)) (s 0 (+ s i))) ((= i n) s)))
(list (d 4) (d 5) (d 6))            ;=> (6 10 15)
d                                   ;=> #[CLOSURE (n) (do ((i 0 (#@+ #@0+1 1)) (s 0 (#@+ #@0+0 #@0+1))) ((#@= #@0+1 #@1+0) #@0+0))]
(define (k x) (let ((y (* x 2))) (list x y)))
(list (k 1) (k 2) (k 3))            ;=> ((1 2) (2 4) (3 6))
k                                   ;=> #[CLOSURE (x) ((lambda (y) (#@list #@1+0 #@0+0)) (#@* #@0+0 2))]

(define (lit n) (if (< n 0) "neg" (list n 2.5 #(1 2) "s")))
(list (lit 1) (lit 2) (lit -1))     ;=> ((1 +2.5 #(1 2) "s") (2 +2.5 #(1 2) "s") "neg")
(eq? (car (cddr (lit 3))) (car (cddr (lit 4)))) ;=> #t
(eq? (lit -1) (lit -2))             ;=> #t
lit                                 ;=> #[CLOSURE (n) (if (#@< #@0+0 0) "neg" (#@list #@0+0 +2.5 #(1 2) "s"))]

;; --- redefinition between calls ---
(define (sq x) (* x x))
(define (use x) (+ (sq x) 1))
(list (use 2) (use 3) (use 4))      ;=> (5 10 17)
(define (sq x) (- x))
(use 5)                             ;=> -4
(define sq car)
(use '(7))                          ;=> 8
(define (sq x) (* x 3))
(use 2)                             ;=> 7
(define (plus a b) (+ a b))
(list (plus 1 2) (plus 3 4) (plus 5 6)) ;=> (3 7 11)
(define old+ +)
(define (+ a b) (old+ a b 100))
(plus 1 2)                          ;=> 103
(define + old+)
(plus 1 2)                          ;=> 3
(plus 1.5 2)                        ;=> +3.5
(plus 536870911 1)                  ;error: +: numerical overflow -536870912
(define (times a b) (* a b))
(list (times 2 3) (times 1.5 2) (times 2.0 0.25)) ;=> (6 +3.0 +500.0e-3)
(define old* *)
(define (* a b) (old* a b 10))
(times 2 3)                         ;=> 60
(times 2.0 0.25)                    ;=> +5.0
(define * old*)
(times 2 3)                         ;=> 6
(times 100000 100000)               ;error: *: numerical overflow 336323584
(define (m x) (twice x))
(define (twice x) (* 2 x))
(list (m 1) (m 2) (m 3))            ;=> (2 4 6)
(define-syntax twice (syntax-rules () ((_ e) (list e e))))
(m 4)                               ;error: defined as a macro after this call first ran:  twice

;; --- errors on the third and later calls ---
;; a call of + * - max ... with three operands combines the first two
;; before it evaluates the third
(define (prod3 a b c) (* a b c))
(define (late3 a b) (- a b (begin (display "late ") 1)))
(define (max3 a b c) (max a b c))
(list (prod3 1 2 3) (prod3 1.5 2 2) (prod3 2.0 0.5 0.25)) ;=> (6 +6.0 +250.0e-3)
(list (late3 5 1) (late3 5.5 1) (late3 1 0.5)) ;=> late late late (3 +3.5 -500.0e-3)
(list (max3 1 2 3) (max3 3 2.0 1) (max3 1.5 2.5 0.5)) ;=> (3 +3.0 +2.5)
(late3 'a 1)
;=> ERROR: -: Wrong type in arg1 a
(late3 -536870912 1)
;=> ERROR: -: numerical overflow 536870911
(prod3 100000 100000 0)             ;error: *: numerical overflow 336323584
(prod3 1e300 1e10 1e-300)           ;error: arithmetic error
(max3 1 2 'a)                       ;error: max: Wrong type in arg2 a
(define old-max max)
(define (max . r) (cons 'mine r))   ;warning: redefining built-in max
(max3 1 2 3)                        ;=> (mine 1 2 3)
(define max old-max)
(max3 1 2 3)                        ;=> 3
(define (e x) (+ (car x) 1))
(list (e '(1)) (e '(2)))            ;=> (2 3)
(e 5)                               ;error: car: Wrong type in arg1 5
(e 6)                               ;error: car: Wrong type in arg1 6
(define (ar f) (f 1 2))
(list (ar +) (ar -) (ar cons))      ;=> (3 -1 (1 . 2))
(ar car)
;=> ERROR: Wrong number of args to #[primitive-procedure car]
;.. ; procedure car takes 1 argument, given 2
;.. ; in scope:
;.. ;   (f)
(ar (lambda (x) x))
;=> ERROR: Wrong number of args to #[CLOSURE (x) x]
;.. ; procedure lambda takes 1 argument, given 2
;.. ; in expression: (... #@0+0 1 2)
;.. ; in scope:
;.. ;   (f)
(ar 5)
;=> ERROR: Wrong type to apply:  5
;.. ; in expression: (... #@0+0 1 2)
;.. ; operator: f
;.. ; in scope:
;.. ;   (f)

;; the c[ad]+r accessors walk their path in the node; a failure is the routine's report
(define (sc x) (list (cadr x) (cddr x) (caddr x)))
(list (sc '(1 2 3)) (sc '(4 5 6)) (sc '(7 8 9))) ;=> ((2 (3) 3) (5 (6) 6) (8 (9) 9))
(sc '(1 2))                         ;error: caddr: Wrong type in arg1 ()
(sc '(1))                           ;error: cadr: Wrong type in arg1 ()
(define old-cadr cadr)
(define cadr car)                   ;warning: redefining built-in cadr
(sc '(1 2 3))                       ;=> (1 (3) 3)
(define cadr old-cadr)
(sc '(1 2 3))                       ;=> (2 (3) 3)

;; vector-ref and vector-set! in the node; whatever they refuse, their routine reports
(define (vr v i) (vector-ref v i))
(define (vs v i x) (vector-set! v i x) v)
(list (vr #(1 2) 0) (vr #(1 2) 1) (vr #(1 2) 1)) ;=> (1 2 2)
(vr #(1 2) 2)                       ;error: vector-ref: Argument out of range 2
(vr #(1 2) -1)                      ;error: vector-ref: Argument out of range -1
(vr '(1) 0)                         ;error: vector-ref: Wrong type in arg1 (see errobj)
(vr #(1 2) 1.0)                     ;error: vector-ref: Wrong type in arg2 (see errobj)
(list (vs (make-vector 2 0) 0 'a) (vs (make-vector 2 0) 1 'b) (vs (make-vector 2 0) 1 'c)) ;=> (#(a 0) #(0 b) #(0 c))
(vs (make-vector 2 0) 2 'd)         ;error: vector-set!: Argument out of range 2
(vs "ab" 0 'd)                      ;error: vector-set!: Wrong type in arg1 (see errobj)
(define old-vr vector-ref)
(define (vector-ref v i) (list 'mine i)) ;warning: redefining built-in vector-ref
(vr #(1 2) 0)                       ;=> (mine 0)
(define vector-ref old-vr)
(vr #(1 2) 0)                       ;=> 1
(define (sr s i) (string-ref s i))
(list (sr "ab" 0) (sr "ab" 1) (sr (symbol->string 'xy) 1)) ;=> (#\a #\b #\y)
(sr "ab" 2)                         ;error: string-ref: Argument out of range 2
(sr 'ab 0)                          ;error: string-ref: Wrong type in arg1 ab
;; cells stored into a vector the collector then sees
(define (fill v) (do ((i 0 (+ i 1))) ((= i (vector-length v)) v) (vector-set! v i (list i))))
(list (fill (make-vector 3)) (fill (make-vector 3))) ;=> (#((0) (1) (2)) #((0) (1) (2)))
(define kept (fill (make-vector 3 0)))
(gc)
kept                                ;=> #((0) (1) (2))

;; --- code a program can reach, changed after decoding ---
(define (r x) (if (> x 0) (* x 2) (if)))
(list (r 1) (r 2) (r 3))            ;=> (2 4 6)
(define held (guard (c (#t (car (error-object-irritants c)))) (r -1)))
held                                ;=> (if)
(set-cdr! held (list #t 42 0))
(list (r -1) (r -2) (r -3))         ;=> (42 42 42)
(set-car! (cdr held) #f)
(r -4)                              ;=> 0
(set-car! (cddr held) '(car '(5)))
(list (r -5) (r -6) (r -7))         ;=> (0 0 0)
(set-car! (cdr held) #t)
(r -8)                              ;=> 5
r                                   ;=> #[CLOSURE (x) (if (#@> #@0+0 0) (#@* #@0+0 2) (if #t (#@car (quote (5))) 0))]
;; memoized code is no pair to set-car!
(set-car! (car (cddr held)) 'cdr)   ;error: set-car!: Wrong type in arg1 (see errobj)
(r -9)                              ;=> 5

;; a template that quotes what it also inserts quotes a copy: changing it changes no code
(define held-code #f)
(define-syntax keep (syntax-rules () ((_ e) (begin (set! held-code 'e) e))))
(define (kf x) (keep (+ x 1)))
(list (kf 1) (kf 2) (kf 3))         ;=> (2 3 4)
(set-car! (cdr held-code) 100)
(list (kf 1) (kf 2) (kf 3))         ;=> (2 3 4)
kf                                  ;=> #[CLOSURE (x) (begin (set! #@held-code (quote (+ 100 1))) (#@+ #@0+0 1))]
;; a let* whose bindings a report handed out
(define (bs x) (if (> x 0) (* x 2) (let* ((a)) a)))
(list (bs 1) (bs 2) (bs 3))         ;=> (2 4 6)
(define heldb (guard (c (#t (car (error-object-irritants c)))) (bs -1)))
heldb                               ;=> (((a)) a)
(set-car! (car heldb) '(a 5))
(list (bs -1) (bs -2) (bs -3) (bs -4)) ;=> (5 5 5 5)
(set-car! (cdr (car (car heldb))) 6)
(list (bs -1) (bs -2) (bs -3))      ;=> (6 6 6)

;; --- tail calls through decoded and list code in constant stack ---
(define (ev n) (if (= n 0) #t (od (- n 1))))
(define (od n) (cond ((= n 0) #f) (else (ev (- n 1)))))
(ev 1000001)                        ;=> #f
(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))
(list (deep 10) (deep 1000) (deep 100000)) ;=> (10 1000 100000)

;; --- cond, and, or, begin and three-argument primitives ---
(define (classify x) (cond ((assv x '((1 . one))) => cdr) ((< x 0) 'negative) ((memv x '(2 3))) (else (display "big ") 'big)))
(list (classify 1) (classify -4) (classify 2) (classify 9))
;=> big (one negative (2 3) big)
(define (grade x) (cond ((< x 0) 'negative) ((memv x '(2 3))) ((= x 5) (display "five ") 'five) (else 'other)))
(list (grade -1) (grade 3) (grade 5) (grade 7) (grade 5))
;=> five five (negative (3) five other five)
(define (both a b) (and (pair? a) (pair? b) (list (car a) (car b))))
(define (either a b) (or (and (number? a) a) b (begin (display "none ") #f)))
(list (both '(1) '(2)) (both 1 '(2)) (either 1 2) (either 'x 2) (either 'x #f) (both '(3) '(4)))
;=> none ((1 2) #f 1 2 #f (3 4))
(define (fill v i x) (begin (vector-set! v i x) (vector-set! v (+ i 1) x) v))
(list (fill (make-vector 3 0) 0 'a) (fill (make-vector 3 0) 1 'b) (fill (make-vector 3 0) 0 'c))
;=> (#(a a 0) #(0 b b) #(c c 0))
(fill (make-vector 3 0) 2 'd)
;error: vector-set!: Argument out of range 3
(define old-vs vector-set! )
(define (vector-set! v i x) (old-vs v i (list x)))
(fill (make-vector 3 0) 0 'e)       ;=> #((e) (e) 0)
(define vector-set! old-vs)
(fill (make-vector 3 0) 0 'f)       ;=> #(f f 0)
(define (g2 n) (cond ((= n 0) (undefined-thing)) (else n)))
(list (g2 1) (g2 2) (g2 3))         ;=> (1 2 3)
(g2 0)                              ;error: unbound variable:  undefined-thing

;; --- lets and their records of active calls ---
(load "nodes-lets.scm")             ;=> #t
(define (trace thunk) (guard (e (#t (map car (error-object-backtrace e)))) (thunk)))
(list (trace (lambda () (tail-let 1))) (trace (lambda () (tail-let 2))) (trace (lambda () (tail-let 3))))
;=> ((fail) (fail) (fail))
(list (trace (lambda () (arg-let 1))) (trace (lambda () (arg-let 2))) (trace (lambda () (arg-let 3))))
;=> ((fail arg-let) (fail arg-let) (fail arg-let))
(list (trace (lambda () (nested 1))) (trace (lambda () (nested 2))) (trace (lambda () (nested 3))))
;=> ((fail nested) (fail nested) (fail nested))
(list (trace (lambda () (looping 3))) (trace (lambda () (looping 4))) (trace (lambda () (looping 5))))
;=> ((fail) (fail) (fail))
(nested 7)
;=> ERROR: car: Wrong type in arg1 7
;.. ;   in fail at nodes-lets.scm:3
;.. ;   in nested at nodes-lets.scm:6

;; --- let*, letrec, do, set!, lambda and named lets ---
(load "nodes-forms.scm")            ;=> #t
(define (thrice f) (list (trace (lambda () (f 1))) (trace (lambda () (f 2))) (trace (lambda () (f 3)))))
(map thrice (list star-tail star-arg rec-tail do-arg do-body named-arg set-arg))
;=> (((fail) (fail) (fail)) ((fail star-arg) (fail star-arg) (fail star-arg)) ((fail) (fail) (fail)) ((fail do-arg) (fail do-arg) (fail do-arg)) ((fail do-body) (fail do-body) (fail do-body)) ((fail named-arg) (fail named-arg) (fail named-arg)) ((fail set-arg) (fail set-arg) (fail set-arg)))
(do-body 7)
;=> ERROR: car: Wrong type in arg1 7
;.. ;   in fail at nodes-forms.scm:3
;.. ;   in do-body at nodes-forms.scm:8
(named-arg 9)
;=> ERROR: car: Wrong type in arg1 9
;.. ;   in fail at nodes-forms.scm:3
;.. ;   in named-arg at nodes-forms.scm:9
;; a do variable without a step gets one on the first run, before decoding
(define (dn n) (do ((i 0 (+ i 1)) (v n)) ((= i 2) v)))
dn                                  ;=> #[CLOSURE (n) (do ((i 0 (+ i 1)) (v n)) ((= i 2) v))]
(list (dn 'a) (dn 'b) (dn 'c))      ;=> (a b c)
dn                                  ;=> #[CLOSURE (n) (do ((i 0 (#@+ #@0+1 1)) (v #@0+0 #@0+0)) ((#@= #@0+1 2) #@0+0))]
(define (ls x) (let* ((a (car x)) (b (+ a 1))) (set! a (* b 2)) (list a b)))
(list (ls '(1)) (ls '(2)) (ls '(3))) ;=> ((4 2) (6 3) (8 4))
ls
;=> #[CLOSURE (x) (let* ((a (#@car #@0+0)) (b (#@+ #@0-0 1))) (set! #@1-0 (#@* #@0-0 2)) (#@list #@1-0 #@0-0))]
(ls '(x))                           ;error: +: Wrong type in arg1 x
(ls 5)                              ;error: car: Wrong type in arg1 5
(define (dstep n) (do ((i 0 (+ i 1)) (l n (cdr l))) ((= i 2) l)))
(list (dstep '(1 2 3)) (dstep '(4 5 6)) (dstep '(7 8))) ;=> ((3) (6) ())
(dstep '(9))                        ;error: cdr: Wrong type in arg1 ()
(define (sv x) (set! x (vector-ref x 1)) x)
(list (sv #(1 2)) (sv #(3 4)) (sv #(5 6))) ;=> (2 4 6)
(sv #(7))                           ;error: vector-ref: Argument out of range 1
(define (sq x) (* x x))
(define (lr n) (letrec ((a (sq n)) (b (lambda () a))) (list a (b))))
(list (lr 2) (lr 3) (lr 4))         ;=> ((4 4) (9 9) (16 16))
(define sq -)
(lr 5)                              ;=> (-5 -5)
(define (sq x) (+ x x))
(lr 6)                              ;=> (12 12)
(define-syntax sq (syntax-rules () ((_ e) (list e))))
(lr 7)
;=> ERROR: defined as a macro after this call first ran:  sq
;.. ; in expression: (... #@sq #@1+0)
;.. ; in scope:
;.. ;   (b a)
;.. ;   (n)
;; a body form never run is no plain sequence: it may turn into a definition
(define (lz x) (let () (display "a") (later x)))
(lz 1)
;=> a
;.. ERROR: unbound variable:  later
;.. ; in expression: (... later x)
;.. ; in scope:
;.. ;   ()
;.. ;   (x)
(define-syntax later (syntax-rules () ((_ v) (define w v))))
(list (lz 2) (lz 3) (lz 4))         ;=> aaa(#[unspecified] #[unspecified] #[unspecified])
(define (nl n) (let loop ((i n) (acc '())) (if (= i 0) acc (loop (- i 1) (cons i acc)))))
(list (nl 2) (nl 3) (nl 4))         ;=> ((1 2) (1 2 3) (1 2 3 4))
(nl 'x)                             ;error: =: Wrong type in arg1 x

;; a lambda first run from a tree readies its body in place then, as the
;; list evaluator does: no store into code its tree depends on
(define (lam flag) (if flag (lambda () (begin (define a 1) a)) 0))
(list (lam #f) (lam #f) (lam #f) ((lam #t)) ((lam #t)))   ;=> (0 0 0 1 1)
(define (lam2 flag) (if flag (lambda () (define b 2) (define c 3) (+ b c)) 0))
(list (lam2 #f) (lam2 #f) (lam2 #f) ((lam2 #t)) ((lam2 #t)))   ;=> (0 0 0 5 5)

;; --- start-up structure changed between calls ---
(define (fst l) (car l))
(define (has? f) (if (memq f *features*) #t #f))
(list (fst '(1 2)) (fst '(3 4)) (has? 'extra) (has? 'extra))   ;=> (1 3 #f #f)
(define old-car car)
(define car cadr)                   ;warning: redefining built-in car
(gc)
(fst '(1 2))                        ;=> 2
(define (car l) (old-car (cddr l)))
(fst '(1 2 3))                      ;=> 3
(define car old-car)
(fst '(1 2))                        ;=> 1
(set-cdr! *features* (cons 'extra (cdr *features*)))
(gc)
(list (has? 'extra) (has? 'extra) (cadr *features*))   ;=> (#t #t extra)
(set-cdr! *features* (cddr *features*))
(list (has? 'extra) (has? (car *features*)))   ;=> (#f #t)

;; --- case, and the => clauses of cond and case ---
(define (kind x)
  (case x
    ((0 1 2) 'small)
    ((a b) 'sym)
    ((#\a #\b) 'char)
    ((#t) 'true)
    ((()) 'empty)
    ((1.5 2/3) 'inexact)
    (("s") 'string)
    (else => (lambda (v) (list 'other v)))))
(map kind (list 0 'b #\a #t '() 1.5 "s" 9 2))
;=> (small sym char true empty inexact (other "s") (other 9) small)
(map kind (list 2 'a #\b #f 0.5 (* 1.0 3/2) (string->symbol "b")))
;=> (small sym char (other #f) (other +500.0e-3) inexact sym)
(define (odd-data x) (case x ((a) 1) ((b . c) 2) (else 3)))
(list (odd-data 'a) (odd-data 'a) (odd-data 'a))   ;=> (1 1 1)
(list (odd-data 'b) (odd-data 'z))  ;error: memv: Wrong type in arg2 c
(define (act x) (case (car x) ((go) (display "go ") 'went) ((stop) => (lambda (k) (list k))) (else (display "else ") (cdr x))))
(list (act '(go)) (act '(stop)) (act '(other . 7)) (act '(go)))
;=> go else go (went (stop) 7 went)
(define (cls x) (cond ((assv x '((1 . one) (2 . two))) => cdr) ((memv x '(5 6)) => length) ((> x 10) => (lambda (b) (list 'big b))) (else 'none)))
(list (cls 1) (cls 2) (cls 5) (cls 11) (cls 7) (cls 6))   ;=> (one two 2 (big #t) none 1)
(define (arrow-val x) (list (cond ((memv x '(1 2)) => car) (else #f)) (case x ((1) => list) (else => vector))))
(list (arrow-val 1) (arrow-val 2) (arrow-val 3))   ;=> ((1 (1)) (2 #(2)) (#f #(3)))
(define (recv r x) (cond ((car x) => r) (else 'no)))
(list (recv car '((1))) (recv cdr '((1 . 2))) (recv vector '(3)))   ;=> (1 2 #(3))
(recv 5 '(1))
;=> ERROR: Wrong type to apply:  5
;.. ; in expression: (... cond ((#@car #@0+1) => #@0+0) (else (quote no)))
;.. ; in scope:
;.. ;   (r x)
(recv 5 '(#f))                      ;=> no
(recv (lambda (a b) a) '(1))
;=> ERROR: Wrong number of args to #[CLOSURE (a b) a]
;.. ; procedure lambda takes 2 arguments, given 1
;.. ; in expression: (... cond ((#@car #@0+1) => #@0+0) (else (quote no)))
;.. ; in scope:
;.. ;   (r x)
(recv car '(1))                     ;error: car: Wrong type in arg1 1
(define (crecv r x) (case x ((1) => r) (else 'no)))
(list (crecv list 1) (crecv vector 1) (crecv car 2))   ;=> ((1) #(1) no)
(crecv "str" 1)
;=> ERROR: Wrong type to apply:  (see errobj)
;.. ; in expression: (... case #@0+1 ((1) => #@0+0) (else (quote no)))
;.. ; in scope:
;.. ;   (r x)
;.. ; object: "str"
(crecv (lambda () 1) 1)
;=> ERROR: Wrong number of args to #[CLOSURE () 1]
;.. ; procedure lambda takes 0 arguments, given 1
;.. ; in expression: (... case #@0+1 ((1) => #@0+0) (else (quote no)))
;.. ; in scope:
;.. ;   (r x)
(load "nodes-receivers.scm")        ;=> #t
(list (trace (lambda () (tail-cond 1))) (trace (lambda () (tail-cond 2))) (trace (lambda () (tail-cond 3))))
;=> ((fail) (fail) (fail))
(list (trace (lambda () (arg-cond 1))) (trace (lambda () (arg-cond 2))) (trace (lambda () (arg-cond 3))))
;=> ((fail arg-cond) (fail arg-cond) (fail arg-cond))
(list (trace (lambda () (tail-case 1))) (trace (lambda () (tail-case 2))) (trace (lambda () (tail-case 3))))
;=> ((fail) (fail) (fail))
(list (trace (lambda () (arg-case 1))) (trace (lambda () (arg-case 2))) (trace (lambda () (arg-case 3))))
;=> ((fail arg-case) (fail arg-case) (fail arg-case))
(arg-cond 4)
;=> ERROR: car: Wrong type in arg1 5
;.. ;   in fail at nodes-receivers.scm:3
;.. ;   in arg-cond at nodes-receivers.scm:5

;; --- calls of closures with more than three operands ---
(define (five a b c d e) (list e d c b a))
(define (f5 x) (five x (+ x 1) (* x 2) 'd (list x)))
(define (t5 x) (if (> x 0) (t5 (- x 1)) (five x 1 2 3 4)))
(list (f5 1) (f5 2) (f5 3) (t5 3) (t5 2) (t5 1))
;=> (((1) d 2 2 1) ((2) d 4 3 2) ((3) d 6 4 3) (4 3 2 1 0) (4 3 2 1 0) (4 3 2 1 0))
(define (opt5 a b c . r) (list a b c r))
(define (fo x) (opt5 x 2 3 4 5))
(list (fo 1) (fo 2) (fo 3))         ;=> ((1 2 3 (4 5)) (2 2 3 (4 5)) (3 2 3 (4 5)))
(define (via g x) (g x x x x))
(list (via list 1) (via + 2) (via vector 3) (via (lambda (a b c d) (* a b c d)) 2) (via (lambda r r) 4))
;=> ((1 1 1 1) 8 #(3 3 3 3) 16 (4 4 4 4))
(define (w x) (five x x x x))
(list (w 1) (w 2))
(w 3)
;=> ERROR: Wrong number of args to #[CLOSURE (a b c d e) (#@list #@0+4 #@0+3 #@0+2 #@0+1 #@0+0)]
;.. ; procedure five takes 5 arguments, given 4
;.. ; in expression: (... #@five x x x x)
;.. ; in scope:
;.. ;   (x)
(define (five a b c d) (list a b c d))
(w 4)                               ;=> (4 4 4 4)
(define-syntax five (syntax-rules () ((_ a ...) (quote (a ...)))))
(w 5)                               ;error: defined as a macro after this call first ran:  five
;; past the values a frame of argument evaluation keeps
(define (many x) (list x 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20))
(define (m20 a b c d e f g h i j k l m n o p q r s t) (list t s a))
(define (cm x) (m20 x 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 (+ x 19)))
(list (many 1) (many 2) (cm 1) (cm 2) (cm 3))
;=> ((1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20) (2 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20) (20 19 1) (21 19 2) (22 19 3))
;; an argument list re-entered by a continuation after it became a frame
(define saved #f)
(define (grab) (call/cc (lambda (c) (set! saved c) 2)))
(define (five a b c d e) (lambda () (list a b c d e)))
(define (four a b c d) (lambda () (list a b c d)))
(define (mk5 x) (five x 1 2 3 (grab)))
(define (mk4 x) (four x 1 2 (grab)))
(define (twice mk x)
  (let ((results '()))
    (let ((r (mk x)))
      (set! results (cons r results))
      (if (= (length results) 1) (saved 20))
      (map (lambda (r) (r)) (reverse results)))))
(list (twice mk5 1) (twice mk5 2) (twice mk5 3))
;=> (((1 1 2 3 2) (1 1 2 3 20)) ((2 1 2 3 2) (2 1 2 3 20)) ((3 1 2 3 2) (3 1 2 3 20)))
(list (twice mk4 1) (twice mk4 2) (twice mk4 3))
;=> (((1 1 2 2) (1 1 2 20)) ((2 1 2 2) (2 1 2 20)) ((3 1 2 2) (3 1 2 20)))

;; --- calls of primitives of any count through globals ---
(define (sum4 a b c d) (+ a b c d))
(define (vec a b c) (vector a b c (* a b c)))
(define (sa a b) (string-append a b a))
(list (sum4 1 2 3 4) (sum4 1.5 2 3 4) (vec 1 2 3) (sa "x" "y") (sum4 1 2 3 4) (vec 4 5 6) (sa "a" "b"))
;=> (10 +10.5 #(1 2 3 6) "xyx" 10 #(4 5 6 120) "aba")
(sum4 1 2 "3" (begin (display "late") 4))
;=> late
;.. ERROR: +: Wrong type in arg2 (see errobj)
;.. ; object: "3"
(sa "a" 5)                          ;error: string-append: Wrong type in arg2 5
(vec 'a 2 3)                        ;error: *: Wrong type in arg1 a
(define (mx a b c) (max a b c))
(list (mx 1 5 3) (mx 4 2 1) (mx 1.5 2 3))   ;=> (5 4 +3.0)
(mx 1 'x 3)                         ;error: max: Wrong type in arg2 x
(define (nl) (newline) (list))
(list (nl) (nl) (nl))               ;~ (() () ())
(define (vs v) (vector-set! v 0 1 2))
(list (vs 1) (vs 2))                ;~ procedure vector-set! takes 3 arguments, given 4
(vs (make-vector 2 0))
;=> ERROR: Wrong number of args to #[primitive-procedure vector-set!]
;.. ; procedure vector-set! takes 3 arguments, given 4
;.. ; in expression: (... 1 2)
;.. ; in scope:
;.. ;   (v)
(define (sub s) (substring s 1 2))
(list (sub "abc") (sub "xyz") (sub "123"))  ;=> ("b" "y" "2")
(sub 5)                             ;error: substring: Wrong type in arg1 5
(define (no-args) (car))
(list (no-args) (no-args))          ;~ procedure car takes 1 argument, given 0
(no-args)                           ;~ procedure car takes 1 argument, given 0
(define (lst3 a b c) (list a b c))
(list (lst3 1 2 3) (lst3 4 5 6))    ;=> ((1 2 3) (4 5 6))
(define old-list list)
(define (list . r) (cons 'mine r))  ;warning: redefining built-in list
(lst3 7 8 9)                        ;=> (mine 7 8 9)
(define list old-list)
(lst3 1 2 3)                        ;=> (1 2 3)
(define (bad-op x) (notproc (display "one") (display "two") (display "three")))
(define notproc "str")
(list (bad-op 1) (bad-op 2))        ;~ onetwo
(bad-op 3)
;=> onetwo
;.. ERROR: Wrong type to apply:  (see errobj)
;.. ; in expression: (... #@notproc (#@display "one") (#@display "two") (display "three"))
;.. ; operator: notproc
;.. ; in scope:
;.. ;   (x)
;.. ; object: "str"

;; --- primitives and continuations met by a decoded call of a procedure ---
(define (app f a b) (f a b))
(define (app1 f a) (f a))
(define (app0 f) (f))
(define (app3 f a b c) (f a b c))
(define (esc v) (+ 1 (call/cc (lambda (k) (app1 k v) 99))))
(define (apps) (list (app + 1 2) (app cons 1 2) (app max 1 2) (app1 car '(5)) (app0 list) (app3 vector 1 2 3) (app3 - 10 2 3) (esc 4)))
(list (apps) (apps) (apps))
;=> ((3 (1 . 2) 2 5 () #(1 2 3) 5 5) (3 (1 . 2) 2 5 () #(1 2 3) 5 5) (3 (1 . 2) 2 5 () #(1 2 3) 5 5))
(app car 1 2)                       ;~ procedure car takes 1 argument, given 2
(app1 car 5)                        ;error: car: Wrong type in arg1 5
(app "s" (display "a") (display "b"))
;=> ab
;.. ERROR: Wrong type to apply:  (see errobj)
;.. ; in expression: (... #@0+0 #@0+1 #@0+2)
;.. ; operator: f
;.. ; in scope:
;.. ;   (f a b)
;.. ; object: "s"
(app0 car)                          ;~ procedure car takes 1 argument, given 0
(app3 vector-set! (vector 1) 5 0)   ;error: vector-set!: Argument out of range 5
(app 5 1 2)                         ;error: Wrong type to apply:  5
