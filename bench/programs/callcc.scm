;; callcc: call-with-current-continuation in a loop, each continuation
;; captured 20 non-tail calls deep: escapes out of 20 further calls, and
;; re-entries of a continuation whose call has already returned.
;; One iteration is 200 escapes and 20 rounds of 10 re-entries.
;; n/a tinyscheme: continuations re-entered after their call returned, which crash it
(define iterations 10)

;; thunk's value plus d, returned through d non-tail calls
(define (nest d thunk)
  (if (= d 0)
      (thunk)
      (+ 1 (nest (- d 1) thunk))))

;; leaves 20 calls through the continuation, 20 more return: 20 + i
(define (escape i)
  (nest 20 (lambda ()
             (call-with-current-continuation
              (lambda (k) (nest 20 (lambda () (k i))))))))

;; returns m times from the same capture, 20 calls deep, re-entering it
;; after each return but the last: 20 + (m - 1) + m
(define (reenter m)
  (let ((k #f) (n 0))
    (let ((r (nest 20 (lambda ()
                        (call-with-current-continuation
                         (lambda (c) (set! k c) 0))))))
      (set! n (+ n 1))
      (if (< n m) (k n) (+ r n)))))

(define (run)
  (let loop ((i 0) (sum 0))
    (if (< i 200)
        (loop (+ i 1)
              (+ sum (escape i) (if (< (remainder i 10) 1) (reenter 10) 0)))
        sum)))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
