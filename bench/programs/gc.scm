;; gc: allocation-heavy binary trees. A long-lived tree of depth 14 stays
;; reachable while each iteration builds and walks short-lived trees.
(define iterations 10)

(define (make-tree depth)
  (if (= depth 0)
      (cons '() '())
      (cons (make-tree (- depth 1)) (make-tree (- depth 1)))))

(define (count-nodes tree)
  (if (null? (car tree))
      1
      (+ 1 (count-nodes (car tree)) (count-nodes (cdr tree)))))

(define long-lived (make-tree 14))

(define (run)
  (let loop ((i 0) (acc 0))
    (if (= i 8)
        (+ acc (count-nodes long-lived))
        (loop (+ i 1) (+ acc (count-nodes (make-tree 10)))))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
