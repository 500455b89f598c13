;; apply, map, for-each and procedure?

;; --- apply ---
(apply + 1 2 '(3 4))                ;=> 10
(apply + '())                       ;=> 0
(apply list 1 '())                  ;=> (1)
(apply car '((1 2)))                ;=> 1
(apply car '())                     ;error: car: Wrong type in arg1
(apply cons '(1 2 3))               ;error: apply: Wrong number of args to #[primitive-procedure cons]
(apply (lambda (x) x) '(1 2))       ;error: apply: Wrong number of args to #[CLOSURE (x) x]
(apply (lambda (x y) x) '(1))       ;error: apply: Wrong number of args to #[CLOSURE (x y) x]
(apply (lambda (x . r) r) '(1 2 3)) ;=> (2 3)
(apply (lambda r r) '())            ;=> ()
(apply - '(10 1 1))                 ;=> 8
(apply 5 '())                       ;error: apply: Wrong type in arg1 5
(apply "f" '())                     ;error: apply: Wrong type in arg1 (see errobj)
(apply + 1 2)                       ;error: apply: Wrong number of args to #[primitive-procedure +]
(apply + '(1 . 2))                  ;error: apply: Wrong number of args to #[primitive-procedure +]
(apply substring '("abc" 1))        ;error: apply: Wrong number of args to #[primitive-procedure substring]
(apply max '())                     ;~ ERROR: max: Wrong type in arg1
(apply apply (list + '(1 2)))       ;=> 3

;; --- map and for-each ---
(map + '(1 2 3) '(10 20))           ;=> (11 22)
(map car '((a) (b)))                ;=> (a b)
(map car 5)                         ;error: map: Wrong type in arg1 5
(map car '((a) . 5))                ;=> (a)
(map car '())                       ;=> ()
(map (lambda (x) (* x x)) '(1 2 3)) ;=> (1 4 9)
(for-each display '())              ;=> #[unspecified]
(for-each display '(1 2 3))         ;=> 123#[unspecified]
(for-each (lambda (x y) (display (+ x y))) '(1 2) '(10 20))   ;=> 1122#[unspecified]
(for-each car 5)                    ;error: for-each: Wrong type in arg1 5
(map (lambda (x) x) '(1 2 . #(3)))  ;error: map: Wrong type in arg2 (see errobj)
;; a circular list is reported once its cycle is found, after proc saw some elements
(define ring (list 1 2 3))
(set-cdr! (cddr ring) ring)
(define seen 0)
(map (lambda (x) (set! seen (+ seen 1)) x) ring) ;error: map: Wrong type in arg1 (see errobj)
seen                                ;=> 6
(map (lambda (x) x) (cons 0 ring))  ;error: map: Wrong type in arg1 (see errobj)
(map + '(1 2 3 4 5) ring)           ;=> (2 4 6 5 7)
(map (lambda (x) x) '(1 2 3 4 5 6 7)) ;=> (1 2 3 4 5 6 7)

;; --- procedure? ---
(procedure? car)                    ;=> #t
(procedure? (lambda () 1))          ;=> #t
(procedure? 'car)                   ;=> #f
(procedure? 5)                      ;=> #f
(call-with-current-continuation procedure?)   ;=> #t
