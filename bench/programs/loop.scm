;; loop: a named-let tail loop of fixnum arithmetic.
;; One iteration runs the loop body 20000 times.
(define iterations 50)

(define (sum-to n)
  (let loop ((i 0) (acc 0))
    (if (< i n)
        (loop (+ i 1) (+ acc i))
        acc)))

(define (run) (sum-to 20000))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
