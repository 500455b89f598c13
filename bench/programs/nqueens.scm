;; nqueens: all solutions of the 8-queens problem by backtracking on lists.
(define iterations 5)

(define (ok? row dist placed)
  (or (null? placed)
      (and (not (= (car placed) (+ row dist)))
           (not (= (car placed) (- row dist)))
           (not (= (car placed) row))
           (ok? row (+ dist 1) (cdr placed)))))

(define (try candidates rest placed)
  (if (null? candidates)
      (if (null? rest) 1 0)
      (+ (if (ok? (car candidates) 1 placed)
             (try (append (cdr candidates) rest) '() (cons (car candidates) placed))
             0)
         (try (cdr candidates) (cons (car candidates) rest) placed))))

(define (queens n)
  (let loop ((i n) (l '()))
    (if (= i 0) (try l '() '()) (loop (- i 1) (cons i l)))))

(define (run) (queens 8))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
