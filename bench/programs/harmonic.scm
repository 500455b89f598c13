;; harmonic: the sum of 1/k for k from 1 to 2000 as an exact fraction, each
;; step a rational addition with a gcd of growing bignums; the fraction is
;; printed whole. kav needs R7RS mode for exact fractions.
;; prelude kav: (import (scheme base))
;; n/a tinyscheme: exact fractions
(define iterations 2)

(define (harmonic n)
  (let loop ((k 1) (sum 0))
    (if (> k n) sum (loop (+ k 1) (+ sum (/ 1 k))))))

(define (run) (harmonic 2000))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
