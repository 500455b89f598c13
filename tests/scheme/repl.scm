;; The read-eval-print loop: values written back, and the verbose report
;; with the cells each evaluation takes.

5                                   ;=> 5
#\a                                 ;=> #\a
"s"                                 ;=> "s"
(verbose 1)                         ;~ 0
(+ 1 2)                             ;~ (0 in gc) 0 cons work
(car '(1 2))                        ;~ 0 cons work
(define (f x) x)
(f 1)                               ;~ 3 cons work
(define (g x y) y)
(g 1 2)                             ;~ 4 cons work
(list 1 2 3)                        ;~ 3 cons work
(+ 1.5 1)                           ;~ 1 cons work
(verbose #f)                        ;=> 1
(verbose)                           ;=> 0
(+ 1 2)                             ;=> 3

;; --- heap growth reports ---
(define (build n) (let loop ((i 0) (l '())) (if (= i n) l (loop (+ i 1) (cons i l)))))
(verbose 2)
(define keep (build 8000))
;~ ; grew heap to 16198 cells
(verbose 0)
