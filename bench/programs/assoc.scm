;; assoc: association-list lookups with assq on symbols, assv on fixnums
;; and a hand-written lookup loop.
(define iterations 50)

(define symbols
  '((a . 1) (b . 2) (c . 3) (d . 4) (e . 5) (f . 6) (g . 7) (h . 8) (i . 9)
    (j . 10) (k . 11) (l . 12) (m . 13) (n . 14) (o . 15) (p . 16) (q . 17)
    (r . 18) (s . 19) (t . 20) (u . 21) (v . 22) (w . 23) (x . 24) (y . 25)
    (z . 26)))

(define keys (reverse (map car symbols)))

(define numbers
  (let loop ((i 0) (acc '()))
    (if (= i 64) acc (loop (+ i 1) (cons (cons i (* i i)) acc)))))

(define (lookup key alist)
  (cond ((null? alist) #f)
        ((eq? key (car (car alist))) (car alist))
        (else (lookup key (cdr alist)))))

(define (run)
  (let loop ((pass 0) (acc 0))
    (if (= pass 4)
        acc
        (loop (+ pass 1)
              (+ acc
                 (let sym ((ks keys) (s 0))
                   (if (null? ks)
                       s
                       (sym (cdr ks)
                            (+ s (cdr (assq (car ks) symbols))
                               (cdr (lookup (car ks) symbols))))))
                 (let num ((i 0) (s 0))
                   (if (= i 64)
                       s
                       (num (+ i 1) (+ s (cdr (assv i numbers)))))))))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
