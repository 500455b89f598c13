;; Large data: built, filled, compared, printed and collected in loops.

;; --- a million-element vector ---
(define n 1000000)
(define (fill! v) (do ((i 0 (+ i 1))) ((= i n) v) (vector-set! v i (if (odd? i) (list i) i))))
(define a (fill! (make-vector n 0)))
(define b (fill! (make-vector n 0)))
(list (equal? a b) (eq? a b))       ;=> (#t #f)
(vector-set! b (- n 1) 'x)
(equal? a b)                        ;=> #f
(vector-length (list->vector (vector->list a)))  ;=> 1000000
(define s (make-string 10000000 #\a))
(define t (string-copy s))
(equal? s t)                        ;=> #t
(string-set! t 9999999 #\b)
(list (equal? s t) (string<? s t) (string-length (string-append s t s)))  ;=> (#f #t 30000000)
(set! a #f)
(set! b #f)
(set! s #f)
(set! t #f)
(verbose 3)
(gc)
;~ 62000003 malloc
(verbose 0)

;; --- a string port at its limit: the write that does not fit is refused,
;; --- the port keeps what fitted and goes on taking nothing more ---
(define p (open-output-string))
(write-string (make-string (- 268435456 10) #\a) p)
(write-string "01234" p)
(guard (e (#t (error-object-message e))) (write-string "0123456789" p) 'accepted)  ;=> "Could not allocate"
(string-length (get-output-string p))  ;=> 268435456
(substring (get-output-string p) 268435441 268435456)  ;=> "aaaaa0123401234"
(write-char #\z p)                   ;error: write-char: Could not allocate 268435457
(string-length (get-output-string p))  ;=> 268435456
(set! p #f)
(define b (open-output-bytevector))
(write-bytevector (make-bytevector (- 268435456 2) 1) b)
(guard (e (#t (error-object-message e))) (write-u8 7 b) (write-u8 8 b) (write-u8 9 b) 'accepted)  ;=> "Could not allocate"
(bytevector-u8-ref (get-output-bytevector b) 268435455)  ;=> 8
(set! b #f)
(gc)
