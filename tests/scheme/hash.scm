;; object-hash and object-unhash.

;; --- immediates ---
(object-unhash (object-hash 5))           ;=> 5
(integer? (object-hash 5))                ;=> #t
(define (round-trips? x) (eq? (object-unhash (object-hash x)) x))
(map round-trips? (list 0 -1 268427263 -268427264 #\a (integer->char 0) #t #f '() (if #f #f)))
;=> (#t #t #t #t #t #t #t #t #t #t)
(round-trips? 'if)                        ;=> #t
(= (object-hash 1) (object-hash 2))       ;=> #f
(= (object-hash #\a) (object-hash 97))    ;=> #f

;; --- cells ---
(map round-trips? (list (cons 1 2) "text" 'sym car (lambda (x) x) (vector 1) 1.5 (current-input-port)))
;=> (#t #t #t #t #t #t #t #t)
(define p (list 1 2 3))
(define hp (object-hash p))
(>= hp 0)                                 ;=> #t
(gc)
(= (object-hash p) hp)                    ;=> #t
(eq? (object-unhash hp) p)                ;=> #t

;; --- freed and reused cells ---
(define hq (object-hash (list 'gone)))
(gc)
(object-unhash hq)                        ;=> #f
(let loop ((keep '()) (n 0))
  (let ((x (object-unhash hq)))
    (if x (= (object-hash x) hq) (if (> n 1000000) 'never-reused (loop (cons n keep) (+ n 1))))))
;=> #t

;; --- numbers that name nothing ---
(object-unhash 500000000)                 ;=> #f
(object-unhash -3)                        ;=> #f
(object-unhash 'a)                        ;error: object-unhash: Wrong type in arg1 a
(object-unhash "1")                       ;error: object-unhash: Wrong type in arg1 (see errobj)
