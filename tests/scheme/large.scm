;; Large data: built, filled, compared, printed and collected in loops.

;; --- a million-element vector ---
(define n 1000000)
(define (fill! v) (do ((i 0 (+ i 1))) ((= i n) v) (vector-set! v i (if (odd? i) (list i) i))))
(define a (fill! (make-vector n 0)))
(define b (fill! (make-vector n 0)))
(list (equal? a b) (eq? a b))       ;=> (#t #f)
(vector-set! b (- n 1) 'x)
(equal? a b)                        ;=> #f
(vector-length (list->vector (vector->list a)))  ;=> 1000000
(define s (make-string 10000000 #\a))
(define t (string-copy s))
(equal? s t)                        ;=> #t
(string-set! t 9999999 #\b)
(list (equal? s t) (string<? s t) (string-length (string-append s t s)))  ;=> (#f #t 30000000)
(set! a #f)
(set! b #f)
(set! s #f)
(set! t #f)
(verbose 3)
(gc)
;~ 62000003 malloc
(verbose 0)
