;; hashtab: SRFI 69 hash tables: 20000 fixnum keys set, looked up, updated
;; and half deleted in an equal? table; string keys; symbols in an eq? table.
;; prelude guile: (use-modules (srfi srfi-69))
(define iterations 3)

(define strings
  (let loop ((i 0) (acc '()))
    (if (= i 2000) acc (loop (+ i 1) (cons (number->string (* i 7)) acc)))))

(define symbols (map string->symbol strings))

(define (fixnum-work n)
  (let ((t (make-hash-table)))
    (do ((i 0 (+ i 1))) ((= i n)) (hash-table-set! t i (* i 2)))
    (do ((i 0 (+ i 1))) ((= i n)) (hash-table-update!/default t (remainder i 100) (lambda (v) (+ v 1)) 0))
    (do ((i 0 (+ i 2))) ((>= i n)) (hash-table-delete! t i))
    (let loop ((i 0) (s 0))
      (if (= i n)
          (+ s (hash-table-size t))
          (loop (+ i 1) (remainder (+ s (hash-table-ref/default t i 0)) 1000003))))))

(define (string-work)
  (let ((t (make-hash-table)))
    (for-each (lambda (s) (hash-table-set! t s (string-length s))) strings)
    (let loop ((l strings) (s 0))
      (if (null? l) s (loop (cdr l) (+ s (hash-table-ref t (car l) (lambda () 0))))))))

(define (symbol-work)
  (let ((t (make-hash-table eq?)))
    (for-each (lambda (s) (hash-table-set! t s 1)) symbols)
    (let loop ((k 0) (s 0))
      (if (= k 5)
          s
          (loop (+ k 1)
                (let inner ((l symbols) (s s))
                  (if (null? l) s (inner (cdr l) (+ s (hash-table-ref/default t (car l) 0))))))))))

(define (run) (+ (fixnum-work 20000) (string-work) (symbol-work)))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
