;; The collector: reports, dead ports, and data that must survive it.

(gc)                                ;=> #[unspecified]
;; (verbose n) returns the old level; from level 1 on each evaluation is
;; followed by its timing line, and level 3 reports every collection.
(verbose 3)
;~ cons work
;.. 0
(gc)
;~ ports collected
;.. ;Evaluation took
(verbose 0)                         ;=> 3

;; --- an unreachable open port is closed by the next collection ---
(define p (open-input-file "gc/data.txt"))
(set! p #f)
(begin (verbose 3) (gc))            ;~ , 1 ports collected
(verbose 0)

;; --- structures that must be marked without looping or losing parts ---
(define (build n) (let loop ((i 0) (l '())) (if (= i n) l (loop (+ i 1) (cons i l)))))
(define big (build 200000))
(length big)                        ;=> 200000
(define c (list 1 2 3))
(set-cdr! (cddr c) c)
(define v (make-vector 2 0))
(vector-set! v 0 v)
(define (self) self)
(define s (make-string 3 #\z))
(define (nest n) (let loop ((i 0) (x '())) (if (= i n) x (loop (+ i 1) (list x)))))
(define deep (nest 1000000))
(gc)                                ;=> #[unspecified]
(list (car c) (cadddr c))           ;=> (1 1)
(eq? (vector-ref v 0) v)            ;=> #t
(eq? (self) self)                   ;=> #t
s                                   ;=> "zzz"
(length big)                        ;=> 200000
(car (list-tail big 199999))        ;=> 0
(let loop ((x deep) (n 0)) (if (null? x) n (loop (car x) (+ n 1))))   ;=> 1000000

;; --- garbage churn keeps the live data intact ---
(define (churn n) (if (> n 0) (begin (make-vector 100 n) (build 10) (churn (- n 1)))))
(churn 20000)
(length big)                        ;=> 200000
(vector-ref (vector 1 2 3) 2)       ;=> 3
