;; flonum: inexact arithmetic. Escape counts of a Mandelbrot grid and a
;; Simpson-rule integral, printed as integers.
(define iterations 5)

(define (escape cr ci limit)
  (let loop ((zr 0.0) (zi 0.0) (n 0))
    (if (or (= n limit) (> (+ (* zr zr) (* zi zi)) 4.0))
        n
        (loop (+ (- (* zr zr) (* zi zi)) cr)
              (+ (* 2.0 zr zi) ci)
              (+ n 1)))))

(define (mandel size limit)
  (let rows ((y 0) (acc 0))
    (if (= y size)
        acc
        (rows (+ y 1)
              (let cols ((x 0) (acc acc))
                (if (= x size)
                    acc
                    (cols (+ x 1)
                          (+ acc (escape (- (* 3.0 (/ x size)) 2.0)
                                         (- (* 2.0 (/ y size)) 1.0)
                                         limit)))))))))

(define (simpson f a b n)
  (let ((h (/ (- b a) n)))
    (let loop ((i 1) (acc (+ (f a) (f b))))
      (if (= i n)
          (* (/ h 3.0) acc)
          (loop (+ i 1)
                (+ acc (* (if (odd? i) 4.0 2.0) (f (+ a (* i h))))))))))

(define (run)
  (+ (mandel 24 40)
     (inexact->exact
      (round (* 1000.0 (simpson (lambda (x) (/ 1.0 (+ 1.0 (* x x)))) 0.0 1.0 400))))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
