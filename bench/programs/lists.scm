;; lists: building, reversing, appending and mapping lists of 1000 fixnums.
(define iterations 50)

(define (build n)
  (let loop ((i 0) (acc '()))
    (if (= i n) acc (loop (+ i 1) (cons i acc)))))

(define (rev l)
  (let loop ((l l) (acc '()))
    (if (null? l) acc (loop (cdr l) (cons (car l) acc)))))

(define (sum l)
  (let loop ((l l) (acc 0))
    (if (null? l) acc (loop (cdr l) (+ acc (car l))))))

(define (run)
  (let* ((l (build 1000))
         (r (rev l))
         (r2 (reverse r)))
    (+ (sum r2)
       (length (append r l))
       (car r)
       (sum (map (lambda (x) (+ x 1)) l)))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
