;; sortlib: the built-in sort on 10000-element lists of fixnums (by <) and
;; of pairs (by a closure on their cars), a 5000-element vector, and merge.
(define iterations 3)

(define (random-list n seed)
  (let loop ((i 0) (x seed) (acc '()))
    (if (= i n)
        acc
        (let ((next (remainder (+ (* x 1103) 12345) 65536)))
          (loop (+ i 1) next (cons next acc))))))

(define numbers (random-list 10000 7))
(define pairs (map (lambda (x) (cons (remainder x 100) x)) numbers))
(define vec (list->vector (random-list 5000 11)))

(define (car< a b) (< (car a) (car b)))

(define (checksum l)
  (let loop ((l l) (i 0) (acc 0))
    (if (or (null? l) (= i 50))
        acc
        (loop (cdr l) (+ i 1) (remainder (+ (* acc 31) (car l)) 1000003)))))

(define (run)
  (let* ((a (sort numbers <))
         (b (sort pairs car<))
         (c (sort vec >))
         (d (merge a (sort (random-list 1000 3) <) <)))
    (+ (checksum a)
       (checksum (map cdr b))
       (vector-ref c 0)
       (checksum d)
       (length d))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
