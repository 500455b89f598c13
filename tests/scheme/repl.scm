;; The read-eval-print loop: values written back, and the verbose report
;; with the cells each evaluation takes.

5                                   ;=> 5
#\a                                 ;=> #\a
"s"                                 ;=> "s"
;; (verbose 1) returns the old level 0, and its own evaluation already
;; gets the timing line; each row then wants the cells counted and the value.
(verbose 1)
;~ gc) 0 cons work
;.. 0
(+ 1 2)
;~ (0 in gc) 0 cons work
;.. 3
(car '(1 2))
;~ gc) 0 cons work
;.. 1
(define (f x) x)
(f 1)
;~ gc) 3 cons work
;.. 1
(define (g x y) y)
(g 1 2)
;~ gc) 4 cons work
;.. 2
(list 1 2 3)
;~ gc) 3 cons work
;.. (1 2 3)
(+ 1.5 1)
;~ gc) 1 cons work
;.. +2.5
(verbose #f)                        ;=> 1
(verbose)                           ;=> 0
(+ 1 2)                             ;=> 3

;; --- heap growth reports ---
(define (build n) (let loop ((i 0) (l '())) (if (= i n) l (loop (+ i 1) (cons i l)))))
(verbose 2)
(define keep (build 8000))
;~ ; grew heap to 16198 cells
(verbose 0)
