;; Tail calls run in constant stack space through every tail position.

(define (loop n) (if (= n 0) 'done (loop (- n 1))))
(loop 100000)                       ;=> done
(let lp ((i 0)) (if (< i 10000000) (lp (+ i 1)) i))   ;=> 10000000
(define (ev? n) (if (= n 0) #t (od? (- n 1))))
(define (od? n) (if (= n 0) #f (ev? (- n 1))))
(ev? 3000000)                       ;=> #t
(define (c n) (cond ((= n 0) 'cond) ((> n 0) => (lambda (t) (c (- n 1))))))
(c 3000000)                         ;=> cond
(define (k n) (case n ((0) 'case) (else (k (- n 1)))))
(k 3000000)                         ;=> case
(define (a n) (and #t (if (= n 0) 'and (a (- n 1)))))
(a 3000000)                         ;=> and
(define (o n) (or #f (if (= n 0) 'or (o (- n 1)))))
(o 3000000)                         ;=> or
(define (b n) (begin 1 (if (= n 0) 'begin (b (- n 1)))))
(b 3000000)                         ;=> begin
(define (l n) (let ((m (- n 1))) (if (< m 0) 'let (l m))))
(l 3000000)                         ;=> let
(define (ls n) (let* ((m (- n 1))) (if (< m 0) 'let* (ls m))))
(ls 3000000)                        ;=> let*
(define (lr n) (letrec ((m (- n 1))) (if (< m 0) 'letrec (lr m))))
(lr 3000000)                        ;=> letrec
(define (d n) (do ((i 0 (+ i 1))) ((= i 1) (if (= n 0) 'do (d (- n 1))))))
(d 1000000)                         ;=> do
(define (e n) (let () (if (= n 0) 'empty-let (e (- n 1)))))
(e 3000000)                         ;=> empty-let
