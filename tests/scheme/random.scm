;; random and random-seed.

;; --- a fixed seed at start-up ---
;; (the first row: no other call to random may come before it)
(list (random 1000000) (random 1000000))  ;=> (258897 328114)

;; --- ranges ---
(define (all? ok? n) (let loop ((i 0)) (or (= i n) (and (ok? i) (loop (+ i 1))))))
(all? (lambda (i) (let ((r (random 7))) (and (exact? r) (>= r 0) (< r 7)))) 2000)  ;=> #t
(all? (lambda (i) (let ((r (random 2.5))) (and (inexact? r) (>= r 0.0) (< r 2.5)))) 2000)  ;=> #t
(all? (lambda (i) (= (random 1) 0)) 100)  ;=> #t
(let ((r (random most-positive-fixnum))) (and (>= r 0) (< r most-positive-fixnum)))  ;=> #t
;; every value of a small range comes up
(let ((seen (make-vector 5 #f)))
  (do ((i 0 (+ i 1))) ((= i 500)) (vector-set! seen (random 5) #t))
  seen)                             ;=> #(#t #t #t #t #t)
(random 0)                          ;error: random: Argument out of range 0
(random -3)                         ;error: random: Argument out of range -3
(random 0.0)                        ;error: random: Argument out of range 0.0
(random 'a)                         ;error: random: Wrong type in arg1 a
(random "5")                        ;error: random: Wrong type in arg1 (see errobj)
(random (make-rectangular 1.0 1.0)) ;error: random: Wrong type in arg1 (see errobj)

;; --- seeding ---
(random-seed 42)
(define a (list (random 1000) (random 1000) (random 1.0)))
(random-seed 42)
(equal? a (list (random 1000) (random 1000) (random 1.0)))  ;=> #t
(random-seed 43)
(equal? a (list (random 1000) (random 1000) (random 1.0)))  ;=> #f
(random-seed)                       ;=> #[unspecified]
(random-seed 'x)                    ;error: random-seed: Wrong type in arg1 x
