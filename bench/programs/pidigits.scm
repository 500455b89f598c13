;; pidigits: the first 300 digits of pi by Gibbons' unbounded spigot, whose
;; state is four bignums growing with every digit; they are gathered into
;; one integer and printed. kav needs R7RS mode for integers past 30 bits.
;; prelude kav: (import (scheme base))
;; n/a tinyscheme: integers past 64 bits
(define iterations 2)

(define (pi-digits count)
  (let loop ((q 1) (r 0) (t 1) (k 1) (n 3) (l 3) (got 0) (acc 0))
    (cond ((= got count) acc)
          ((< (- (+ (* 4 q) r) t) (* n t))
           (loop (* 10 q) (* 10 (- r (* n t))) t k
                 (- (quotient (* 10 (+ (* 3 q) r)) t) (* 10 n)) l
                 (+ got 1) (+ (* 10 acc) n)))
          (else
           (loop (* q k) (* (+ (* 2 q) r) l) (* t l) (+ k 1)
                 (quotient (+ (* q (+ (* 7 k) 2)) (* r l)) (* t l)) (+ l 2)
                 got acc)))))

(define (run) (pi-digits 300))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
