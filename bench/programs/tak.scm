;; tak: the Takeuchi function, three-argument calls and fixnum compares.
;; One iteration is (tak 18 12 6): 63609 calls.
(define iterations 5)

(define (tak x y z)
  (if (not (< y x))
      z
      (tak (tak (- x 1) y z)
           (tak (- y 1) z x)
           (tak (- z 1) x y))))

(define (run) (tak 18 12 6))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
