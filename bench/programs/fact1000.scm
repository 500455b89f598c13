;; fact1000: the factorial of 1000 by a tail loop of bignum products, then
;; its 2568 decimal digits. kav needs R7RS mode for integers past 30 bits.
;; prelude kav: (import (scheme base))
;; n/a tinyscheme: integers past 64 bits
(define iterations 20)

(define (factorial n)
  (let loop ((i 1) (acc 1))
    (if (> i n) acc (loop (+ i 1) (* acc i)))))

(define (run) (number->string (factorial 1000)))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
