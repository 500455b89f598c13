;; sort: merge sort of a list of 1000 pseudo-random fixnums.
(define iterations 10)

(define (random-list n seed)
  (let loop ((i 0) (x seed) (acc '()))
    (if (= i n)
        acc
        (let ((next (remainder (+ (* x 1103) 12345) 65536)))
          (loop (+ i 1) next (cons next acc))))))

(define (split l)
  (if (or (null? l) (null? (cdr l)))
      (cons l '())
      (let ((rest (split (cdr (cdr l)))))
        (cons (cons (car l) (car rest))
              (cons (car (cdr l)) (cdr rest))))))

(define (merge a b)
  (cond ((null? a) b)
        ((null? b) a)
        ((< (car b) (car a)) (cons (car b) (merge a (cdr b))))
        (else (cons (car a) (merge (cdr a) b)))))

(define (merge-sort l)
  (if (or (null? l) (null? (cdr l)))
      l
      (let ((halves (split l)))
        (merge (merge-sort (car halves)) (merge-sort (cdr halves))))))

(define (sorted? l)
  (or (null? l)
      (null? (cdr l))
      (and (<= (car l) (car (cdr l))) (sorted? (cdr l)))))

(define (run)
  (let ((s (merge-sort (random-list 1000 7))))
    (if (sorted? s)
        (+ (car s) (* 100000 (length s)) (apply max s))
        -1)))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
