;; Internal definitions bind their names for the whole body before it
;; runs, so a reference memoized early never changes meaning later.

;; --- references made before a later definition ---
(define (f) (define (helper) x) (define x 1) (define y (helper)) (define z 2) (list y (helper)))
(f)                                 ;=> (1 1)
(f)                                 ;=> (1 1)
(define (stats lst)
  (define n (length lst))
  (define (avg) (/ (apply + lst) n))
  (define mean (avg))
  (define (dev x) (- x mean))
  (list mean (avg) (map dev lst)))
(stats '(1 2 3 6))                  ;=> (3 3 (-2 -1 0 3))
(define (g) (define a 1) (define b 2) (list a b))
(g)                                 ;=> (1 2)
g                                   ;=> #[CLOSURE () (define a 1) (define b 2) (#@list #@0+1 #@0+0)]
(define (early) (define a b) (define b 1) a)
(early)                             ;=> #[undefined]
(define x 'global)
(define (shadow) (define y x) (define x 'local) y)
(shadow)                            ;=> #[undefined]
(define (after-expr) (display "a") (define v 2) v)
(after-expr)                        ;=> a2
(define (twice) (define a 1) (define a 2) a)
(twice)                             ;=> 2
(define (param p) (define p 5) p)
(param 1)                           ;=> 5
(define (only-define) (define v 1))
(only-define)                       ;=> #[unspecified]
(let () (define v 1))               ;=> #[unspecified]
(define (closures) (define v 1) (define (get) v) (set! v 2) (get))
(closures)                          ;=> 2

(define (if-first x) (if x 'ignored) (define a 2) (set! a (+ a 1)) a)
(if-first #t)                       ;=> 3
if-first                            ;=> #[CLOSURE (x) (begin) (if #@0+1 (quote ignored)) (define a 2) (set! #@0+0 (#@+ #@0+0 1)) #@0+0]
(define a 'global)
(define (macro-after-if) (if #t 1) (define-values (a b) (values 1 2)) a)
(macro-after-if)                    ;=> 1

;; --- bodies of let, let*, letrec and lambda ---
(let () (define a 1) (define b (+ a 1)) (list a b))   ;=> (1 2)
(let* ((p 1)) (define q (+ p 1)) (list p q))   ;=> (1 2)
(letrec ((r 1)) (define s (+ r 1)) (list r s))   ;=> (1 2)
(let ((k 3)) (define d (* k 2)) d)  ;=> 6
(map (lambda (k) (define d (* k 2)) d) '(1 2 3))   ;=> (2 4 6)
(apply (lambda () (define a 4) a) '())   ;=> 4
(let* ((p 1)) (if p 'ignored) (define q (+ p 1)) q)   ;=> 2
(let () (set! x 'x) (define w 5) w) ;=> 5

;; --- definitions made by begin and by macros ---
(define (in-begin) (begin (define q 4) (define r 5)) (+ q r))
(in-begin)                          ;=> 9
(define (lone-begin) (begin (define q 4) (+ q 1)))
(lone-begin)                        ;=> 5
lone-begin                          ;=> #[CLOSURE () (define q 4) (#@+ #@0+0 1)]
(define-syntax two-defs (syntax-rules () ((_ a b v) (begin (define a v) (define b v)))))
(define (by-macro) (two-defs p q 7) (list p q))
(by-macro)                          ;=> (7 7)
(define (local-syntax)
  (define-syntax def9 (syntax-rules () ((_ n) (define n 9))))
  (def9 w)
  w)
(local-syntax)                      ;=> 9
(local-syntax)                      ;=> 9
(define (values-and-records)
  (define-values (a b) (values 1 2))
  (define-record-type pt (mk v) pt? (v pt-v))
  (list a b (pt-v (mk 3))))
(values-and-records)                ;=> (1 2 3)
(define (expanded-alone) (cond-expand (kav (define z 3) (* z 2))))
(expanded-alone)                    ;=> 6

;; --- definitions that are not at a body's level ---
(define (h flag) (define x 1) (if flag (define y 2)) (set! x 5) (list x (if flag y 'none)))
(h #f)                              ;=> (5 none)
(h #t)                              ;error: define: not at the start of a body: y
(define (in-cond) (cond (#t (define zz 1) zz)))
(in-cond)                           ;error: define: not at the start of a body: zz
(define (in-do) (do ((i 0 (+ i 1))) ((= i 1)) (define t i)))
(in-do)                             ;error: define: not at the start of a body: t
(define top-level-begin 0)
(begin (define top-level-begin 1) top-level-begin)   ;=> 1

;; --- a body's definitions cost a name cell and a value cell each call ---
(define (three-defs) (define a 1) (define b 2) (define c 3) (+ a b c))
(three-defs)                        ;=> 6
(verbose 1)
(three-defs)                        ;~ gc) 8 cons work
(verbose #f)
