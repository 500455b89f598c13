;; deep: non-tail recursion 50000 calls deep: a list built by consing on
;; the way out, copied and mapped the same way, and folded by a recursion
;; that adds on the way back.
;; One iteration is 4 recursions of 50000 calls.
;; n/a tinyscheme: recursion 50000 calls deep, past what its heap holds
(define iterations 5)

(define (build n)
  (if (= n 0)
      '()
      (cons (remainder n 7) (build (- n 1)))))

(define (copy l)
  (if (null? l)
      '()
      (cons (car l) (copy (cdr l)))))

(define (double-all l)
  (if (null? l)
      '()
      (cons (+ (car l) (car l)) (double-all (cdr l)))))

(define (sum l)
  (if (null? l)
      0
      (+ (car l) (sum (cdr l)))))

(define (run) (sum (double-all (copy (build 50000)))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
