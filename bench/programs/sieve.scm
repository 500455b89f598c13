;; sieve: the primes below 20000 by the sieve of Eratosthenes on a vector of
;; booleans, then counted; the vector lives while the loops allocate frames.
(define iterations 10)

(define (sieve n)
  (let ((v (make-vector (+ n 1) #t)))
    (vector-set! v 0 #f)
    (vector-set! v 1 #f)
    (let loop ((i 2))
      (if (<= (* i i) n)
          (begin
            (if (vector-ref v i)
                (do ((j (* i i) (+ j i))) ((> j n)) (vector-set! v j #f)))
            (loop (+ i 1)))))
    (let count ((i 0) (c 0))
      (if (> i n) c (count (+ i 1) (if (vector-ref v i) (+ c 1) c))))))

(define (run k r) (if (= k 0) r (run (- k 1) (sieve 20000))))
(display (run iterations 0))
(newline)
