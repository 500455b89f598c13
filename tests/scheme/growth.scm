;; Heap growth in a fresh session. A small heap grows by a segment when a
;; collection frees fewer than 500 cells, and also when it frees less than
;; half of the heap, so that live data filling most of a segment do not
;; make collections come every few hundred allocations.

(define (build n) (let loop ((i 0) (l '())) (if (= i n) l (loop (+ i 1) (cons i l)))))
(verbose 2)
(define keep0 (build 5000))
;~ ; grew number of heaps to 2 segments
;.. ; grew heap to 16198 cells
(define keep (build 8000))
;~ ; grew heap to 24297 cells
(verbose 0)
(+ (length keep0) (length keep))    ;=> 13000
