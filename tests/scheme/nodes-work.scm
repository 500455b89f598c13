;; Figures that must not depend on whether a closure's body runs from its
;; decoded tree: the cells each call takes and their order, and a long
;; tail loop's flat stack. Each procedure runs twice before its rows, so
;; the rows run decoded trees; the differential run gives the same file
;; with decoding off.

;; --- cons work of decoded calls: what the list evaluator takes ---
(define (add3 a b c) (+ a b c))
(define (pair-let n) (let ((x (* n 2))) (list n x)))
(define (do-list n) (do ((i 0 (+ i 1)) (acc '() (cons i acc))) ((= i n) acc)))
(define (named n) (let loop ((i 0) (a '())) (if (< i n) (loop (+ i 1) (cons i a)) a)))
(define (rest . r) r)
(define (opt a . r) (cons a r))
(define (adder x) (lambda (y) (+ x y)))
(define (stars x) (let* ((a x) (b (+ a 1))) (list a b)))
(define (parity x) (letrec ((ev? (lambda (n) (if (= n 0) #t (od? (- n 1))))) (od? (lambda (n) (if (= n 0) #f (ev? (- n 1)))))) (ev? x)))
(define (bump x) (set! x (+ x 1)) x)
(define (fl3 a b) (* 2.0 a b))
(define (warm) (list (add3 1 2 3) (pair-let 1) (do-list 3) (named 3) (rest 1 2) (opt 1 2 3) (adder 1) (stars 1) (parity 4) (bump 1) ((adder 1) 2) (fl3 1.5 0.1)))
(warm)
(warm)
(verbose 1)
(add3 1 2 3)                        ;~ gc) 5 cons work
(pair-let 1)                        ;~ gc) 9 cons work
(do-list 3)                         ;~ gc) 24 cons work
(named 3)                           ;~ gc) 28 cons work
(rest 1 2)                          ;~ gc) 4 cons work
(opt 1 2 3)                         ;~ gc) 6 cons work
(adder 1)                           ;~ gc) 4 cons work
(stars 1)                           ;~ gc) 9 cons work
(parity 4)                          ;~ gc) 28 cons work
(bump 1)                            ;~ gc) 3 cons work
((adder 1) 2)                       ;~ gc) 7 cons work
(fl3 1.5 0.1)                       ;~ gc) 6 cons work
(verbose #f)

;; --- cons work of calls of any count, case and => receivers ---
(define (five a b c d e) (list e d c b a))
(define (f5 x) (five x 1 2 3 4))
(define (t5 x) (if (> x 0) (t5 (- x 1)) (five x 1 2 3 4)))
(define (m20 a b c d e f g h i j k l m n o p q r s t) t)
(define (cm x) (m20 x 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 (+ x 19)))
(define (l5 x) (list x 2 3 4 5))
(define (sum4 a b c d) (+ a b c d))
(define (f4 x) (sum4 x 1 2 3))
(define (rc x) (cond ((memv x '(1 2)) => (lambda (l) (car l))) (else #f)))
(define (kc x) (case x ((1 2) => (lambda (v) (list v))) ((a) 'a) (else 'no)))
(define (warm2) (list (f5 1) (t5 1) (cm 1) (l5 1) (sum4 1 2 3 4) (f4 1) (rc 1) (kc 1) (kc 'a)))
(warm2)
(warm2)
(verbose 1)
(f5 1)                              ;~ gc) 15 cons work
(t5 1)                              ;~ gc) 18 cons work
(cm 1)                              ;~ gc) 25 cons work
(l5 1)                              ;~ gc) 8 cons work
(sum4 1 2 3 4)                      ;~ gc) 6 cons work
(f4 1)                              ;~ gc) 9 cons work
(rc 1)                              ;~ gc) 7 cons work
(kc 1)                              ;~ gc) 8 cons work
(kc 'a)                             ;~ gc) 3 cons work
(verbose #f)

;; --- object-hash order of the cells decoded calls take ---
(define (two) (let ((a (cons 1 2)) (b (cons 3 4))) (list a b)))
(define (three x) (list (vector x) (cons x x) (string #\a)))
(define (distances l) (let ((h (map object-hash l))) (map (lambda (x) (- x (car h))) h)))
(list (two) (two) (three 1) (three 2))
(distances (list (two) (two) (two)))  ;=> (0 11 22)
(distances (three 3))               ;=> (0 1 3)
(distances (apply append (list (two) (two))))  ;=> (0 2 11 13)

;; --- a 10^7-step tail loop through decoded and list code ---
;; A named let, a do loop inside it, calls through globals back into the
;; procedure that holds the loop, and a branch first taken at the end, whose
;; position is still list code: the stack stays flat all the way (a
;; growing one would overflow long before the end).
(define (spin i acc)
  (let loop ((i i) (acc acc))
    (cond ((= i 0) acc)
          ((= (remainder i 1000) 0) (hop i (do ((j 0 (+ j 1)) (s acc (+ s 1))) ((= j 3) s))))
          ((< i 3) (late i acc))
          (else (loop (- i 1) (+ acc 1))))))
(define (hop i acc) (skip (- i 1) acc))
(define (skip i acc) (spin i acc))
(define (late i acc) (if (odd? i) (spin (- i 1) (+ acc 10)) ((lambda (k) (spin (- i 1) k)) (+ acc 100))))
(spin 10000000 0)                   ;=> 10020108

;; --- cons work after a collection ---
;; a collection earlier in the evaluation adds no cells: the checks of
;; binding names it makes run again take none (do-list's 24 and named's
;; 28, and 3 for the call around them)
(define (gc-do n) (gc) (do-list n))
(define (gc-named n) (gc) (named n))
(list (gc-do 1) (gc-do 1) (gc-named 1) (gc-named 1))   ;=> ((0) (0) (0) (0))
(verbose 1)
(gc-do 3)                           ;~ gc) 27 cons work
(gc-named 3)                        ;~ gc) 31 cons work
(verbose #f)

;; --- lets and named lets of more than three bindings ---
;; four values linked as the eval loop links a last one, five and more
;; through the list it gathers past the third
(define (let5 a b c d e) (let ((p a) (q b) (r c) (s d) (t e)) (list p q r s t)))
(define (let4 a b c d) (let ((p a) (q b) (r c) (s d)) (list p q r s)))
(define (named5 n) (let loop ((a n) (b 1) (c 2) (d 3) (e 4)) (if (= a 0) (list b c d e) (loop (- a 1) c d e b))))
(list (let5 1 2 3 4 5) (let4 1 2 3 4) (named5 2))   ;=> ((1 2 3 4 5) (1 2 3 4) (3 4 1 2))
(list (let5 1 2 3 4 5) (let4 1 2 3 4) (named5 3))   ;=> ((1 2 3 4 5) (1 2 3 4) (4 1 2 3))
(verbose 1)
(let5 1 2 3 4 5)                    ;~ gc) 20 cons work
(let4 1 2 3 4)                      ;~ gc) 17 cons work
(named5 2)                          ;~ gc) 34 cons work
(verbose #f)
