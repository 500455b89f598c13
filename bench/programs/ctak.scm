;; ctak: tak with every return made through a continuation.
;; One iteration is (ctak 12 8 4).
(define iterations 10)

(define (ctak x y z)
  (call-with-current-continuation
   (lambda (k) (ctak-aux k x y z))))

(define (ctak-aux k x y z)
  (if (not (< y x))
      (k z)
      (call-with-current-continuation
       (lambda (k)
         (ctak-aux
          k
          (call-with-current-continuation
           (lambda (k) (ctak-aux k (- x 1) y z)))
          (call-with-current-continuation
           (lambda (k) (ctak-aux k (- y 1) z x)))
          (call-with-current-continuation
           (lambda (k) (ctak-aux k (- z 1) x y))))))))

(define (run) (ctak 12 8 4))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
