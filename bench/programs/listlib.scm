;; listlib: SRFI 1's procedures (iota, filter, remove, take-while, take,
;; delete-duplicates, lset-union, fold, reduce, append-map, filter-map,
;; partition) on 500-element lists, and format with a field width and
;; fixed point for 100 numbers.
;; prelude guile: (use-modules (srfi srfi-1) (ice-9 format))
;; n/a tinyscheme: it has neither SRFI 1 nor format
(define iterations 20)

(define (run seed)
  (let* ((xs (map (lambda (i) (remainder (* (+ i seed) 7919) 1000)) (iota 500)))
         (evens (filter even? xs))
         (odds (remove even? xs))
         (small (take-while (lambda (x) (< x 900)) xs))
         (uniq (delete-duplicates (take xs 100)))
         (u (lset-union = (take evens 50) (take odds 50)))
         (sum (fold + 0 xs))
         (pairs (append-map (lambda (x) (list x (* x 2))) (take xs 50)))
         (over (filter-map (lambda (x) (and (> x 500) (- x 500))) xs))
         (text (map (lambda (x) (format #f "~5d|~,2f|~a" x (/ x 7.0) 'k)) (take xs 100))))
    (call-with-values
        (lambda () (partition (lambda (x) (< x 500)) xs))
      (lambda (lo hi)
        (+ sum (length evens) (length small) (length uniq) (length u)
           (reduce + 0 pairs) (length over) (length lo)
           (fold (lambda (s acc) (+ acc (string-length s))) 0 text))))))

(define (main)
  (let loop ((i 1) (r (run 3)))
    (if (>= i iterations) r (loop (+ i 1) (run 3)))))

(display (main))
(newline)
