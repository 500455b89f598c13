;; vsort: in-place quicksort of a vector of 2000 pseudo-random fixnums.
(define iterations 10)

(define (random-vector n seed)
  (let ((v (make-vector n 0)))
    (let loop ((i 0) (x seed))
      (if (= i n)
          v
          (let ((next (remainder (+ (* x 1103) 12345) 65536)))
            (vector-set! v i next)
            (loop (+ i 1) next))))))

(define (swap! v i j)
  (let ((t (vector-ref v i)))
    (vector-set! v i (vector-ref v j))
    (vector-set! v j t)))

;; Lomuto partition around the last element of [lo, hi].
(define (partition! v lo hi)
  (let ((pivot (vector-ref v hi)))
    (let loop ((i lo) (j lo))
      (cond ((= j hi) (swap! v i hi) i)
            ((< (vector-ref v j) pivot) (swap! v i j) (loop (+ i 1) (+ j 1)))
            (else (loop i (+ j 1)))))))

(define (quicksort! v lo hi)
  (if (< lo hi)
      (let ((p (partition! v lo hi)))
        (quicksort! v lo (- p 1))
        (quicksort! v (+ p 1) hi))))

(define (sorted? v)
  (let loop ((i 1))
    (or (>= i (vector-length v))
        (and (<= (vector-ref v (- i 1)) (vector-ref v i)) (loop (+ i 1))))))

(define (run)
  (let ((v (random-vector 2000 7)))
    (quicksort! v 0 (- (vector-length v) 1))
    (if (sorted? v)
        (+ (vector-ref v 0) (vector-ref v 1999))
        -1)))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
