;; vectors: filling, reversing in place and summing a vector of 1000 fixnums.
(define iterations 50)

(define (fill! v)
  (do ((i 0 (+ i 1)))
      ((= i (vector-length v)) v)
    (vector-set! v i (* i 3))))

(define (reverse! v)
  (let loop ((i 0) (j (- (vector-length v) 1)))
    (if (< i j)
        (let ((t (vector-ref v i)))
          (vector-set! v i (vector-ref v j))
          (vector-set! v j t)
          (loop (+ i 1) (- j 1)))
        v)))

(define (vsum v)
  (let loop ((i 0) (acc 0))
    (if (= i (vector-length v))
        acc
        (loop (+ i 1) (+ acc (vector-ref v i))))))

(define (run)
  (let ((v (fill! (make-vector 1000 0))))
    (reverse! v)
    (+ (vsum v) (vector-ref v 0))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
