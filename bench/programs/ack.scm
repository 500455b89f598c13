;; ack: the Ackermann function, deep non-tail recursion: the inner call of
;; every step is an operand, and (ack 3 6) nests some 500 calls deep.
;; One iteration is (ack 3 6) = 509: 172233 calls.
(define iterations 5)

(define (ack m n)
  (cond ((= m 0) (+ n 1))
        ((= n 0) (ack (- m 1) 1))
        (else (ack (- m 1) (ack m (- n 1))))))

(define (run) (ack 3 6))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
