;; Booleans, equivalence and lists.

;; --- booleans ---
(list (not #f) (not 0) (not '()) (not 'a))                     ;=> (#t #f #f #f)
(list (boolean? #f) (boolean? #t) (boolean? '()) (boolean? 0))  ;=> (#t #t #f #f)

;; --- boolean=? ---
(list (boolean=? #t #t) (boolean=? #f #f #f) (boolean=? #t #f) (boolean=? #t #t #f))  ;=> (#t #t #f #f)
(boolean=? 1 #t)                    ;error: boolean=?: Wrong type in arg1 1
(boolean=? #t #t 'x)                ;error: boolean=?: Wrong type in arg2 x
(boolean=? #t)                      ;error: Wrong number of args to #[primitive-procedure boolean=?]

;; --- eq? and eqv? ---
(list (eq? 100 100) (eq? #\a #\a) (eq? '() '()) (eq? "a" "a"))  ;=> (#t #t #t #f)
(list (eqv? 1.5 1.5) (eqv? 1.5 2.5) (eqv? 2 2.0) (eqv? "a" "a"))  ;=> (#t #f #f #f)
(list (eqv? (list 1) (list 1)) (eqv? 'a 'a) (eqv? car car))      ;=> (#f #t #t)
(let ((v (vector))) (list (eqv? v v) (eqv? (vector 1) (vector 1))))  ;=> (#t #f)

;; --- equal? ---
(list (equal? "a" "a") (equal? '#(1 (2)) '#(1 (2))) (equal? '(1 (2 #(3)) . 4) '(1 (2 #(3)) . 4)))
;=> (#t #t #t)
(list (equal? "ab" "abc") (equal? '#(1 2) '#(1 3)) (equal? '(1 2) '(1 2 3)) (equal? '(1) '#(1)))
;=> (#f #f #f #f)
(list (equal? 1.5 1.5) (equal? 2 2.0) (equal? 'a 'a) (equal? car cdr) (equal? "" (make-string 0)))
;=> (#t #f #t #f #t)
;; a 0 byte is compared like any other
(equal? (string #\a (integer->char 0) #\b) (string #\a (integer->char 0) #\c))  ;=> #f
;; endless nesting in the car direction is an error report, not a crash
(define (nest n) (let loop ((i 0) (x '())) (if (= i n) x (loop (+ i 1) (list x)))))
(equal? (nest 100000) (nest 100000))  ;=> #t
(define k1 (list 1))
(set-car! k1 k1)
(define k2 (list 1))
(set-car! k2 k2)
(equal? k1 k1)                      ;=> #t
;; data circular through a car or a vector element: equal? ends, and
;; says #t when no finite unfolding tells the two apart
(equal? k1 k2)                      ;=> #t
(define k3 (list (list 1)))
(set-car! (car k3) k3)
(list (equal? k1 k3) (equal? k3 k1) (equal? k1 (nest 5000)))  ;=> (#t #t #f)
(define (nest-end n e) (let loop ((i 0) (x e)) (if (= i n) x (loop (+ i 1) (list x)))))
(list (equal? (nest-end 5000 'a) (nest-end 5000 'a)) (equal? (nest-end 5000 'a) (nest-end 5000 'b)))  ;=> (#t #f)
(define (vcycle x) (let ((v (vector x 0))) (vector-set! v 1 v) v))
(list (equal? (vcycle 1) (vcycle 1)) (equal? (vcycle 1) (vcycle 2)))  ;=> (#t #f)
(define t1 (list 1 (vector 2 #f) 3))
(vector-set! (cadr t1) 1 t1)
(define t2 (list 1 (vector 2 #f) 3))
(vector-set! (cadr t2) 1 t2)
(define t3 (list 1 (vector 2 #f) 4))
(vector-set! (cadr t3) 1 t3)
(list (equal? t1 t2) (equal? t1 t3) (pair? (member t2 (list 0 t1))) (cdr (assoc t1 (list (cons t2 'found)))))
;=> (#t #f #t found)
;; two circular lists with equal elements are equal; the walk ends
(define c1 (list 1 2 3))
(set-cdr! (cddr c1) c1)
(define c2 (list 1 2 3 1 2 3))
(set-cdr! (cdr (cddddr c2)) c2)
(list (equal? c1 c2) (equal? c1 (cdr c2)) (equal? c1 '(1 2 3)))  ;=> (#t #f #f)

;; --- pair?, null?, list?, length ---
(list (pair? '(1)) (pair? '()) (pair? #(1)) (null? '()) (null? '(1)) (null? #f))  ;=> (#t #f #f #t #f #f)
(list (list? '(1 2)) (list? '()) (list? '(1 . 2)) (list? 5) (list? c1))  ;=> (#t #t #f #f #f)
(list (length '()) (length '(1 2 3)) (length '(1 (2 3))))       ;=> (0 3 2)
(length 5)                          ;error: length: Wrong type in arg1 -1
(length '(1 2 . 3))                 ;error: length: Wrong type in arg1 -1
(length c1)                         ;error: length: Wrong type in arg1 -1

;; --- list, cons, set-car!, set-cdr! ---
(list (list) (list 1 2) (cons 1 2) (cons 1 '()))                 ;=> (() (1 2) (1 . 2) (1))
(define p (list 1 2))
(list (set-car! p 'a) (set-cdr! (cdr p) 'b) p)                   ;=> (#[unspecified] #[unspecified] (a 2 . b))
(set-car! '() 1)                    ;error: set-car!: Wrong type in arg1 ()
(set-cdr! 5 1)                      ;error: set-cdr!: Wrong type in arg1 5

;; --- append ---
(append)                            ;=> ()
(append '(1) 2)                     ;=> (1 . 2)
(append '(1 2) '(3) '())            ;=> (1 2 3)
(append '(1 . 2) '(3))              ;=> (1 3)
(append 5 '(1))                     ;=> (1)
(append '() '() 7)                  ;=> 7
(let* ((a (list 1)) (b (list 2)) (r (append a b))) (list (eq? (cdr r) b) (eq? r a)))  ;=> (#t #f)
(append '(1) "x" '(2))              ;error: append: Wrong type in arg1 (see errobj)
errobj                              ;=> ((2))
(append c1 '(4))                    ;error: append: Wrong type in arg1 (see errobj)

;; --- reverse ---
(list (reverse '()) (reverse '(1 (2 3) 4)))                      ;=> (() (4 (2 3) 1))
(reverse '(1 2 . 3))                ;error: reverse: Wrong type in arg1 (see errobj)
errobj                              ;=> (1 2 . 3)
(reverse 'a)                        ;error: reverse: Wrong type in arg1 a
(reverse c1)                        ;error: reverse: Wrong type in arg1 (see errobj)

;; --- list-tail and list-ref ---
(list (list-tail '(1 2 3) 0) (list-tail '(1 2 3) 2) (list-tail '(1 2 3) 3) (list-tail 5 0))  ;=> ((1 2 3) (3) () 5)
(list-tail '(1 2 3) 4)              ;error: list-tail: Wrong type in arg1 ()
(list-tail '(1 2 . 3) 3)            ;error: list-tail: Wrong type in arg1 3
(list-tail '(1 2 3) -1)             ;error: list-tail: Wrong type in arg1 ()
(list-tail '(1 2 3) 'a)             ;error: list-tail: Wrong type in arg2 a
(list (list-ref '(a b c) 0) (list-ref '(a b c) 2))               ;=> (a c)
(list-ref '(1 2 3) 3)               ;error: list-ref: Argument out of range 3
(list-ref '(1) -1)                  ;error: list-ref: Wrong type in arg2 -1
(list-ref '(1 2 . 3) 2)             ;error: list-ref: Wrong type in arg1 3
;; circular lists: long walks land where stepping one by one would
(list (list-ref c1 3000001) (car (list-tail c1 -1)) (car (list-tail c1 536870911)))  ;=> (2 1 2)

;; --- memq, memv, member ---
(list (memq 'c '(a b c d)) (memq 'z '(a b)) (memq 'a '()))       ;=> ((c d) #f #f)
(list (memv 2 '(1 2 3)) (length (memv 1.5 '(1 1.5 2))) (memq 1.5 '(1 1.5)))  ;=> ((2 3) 2 #f)
(list (member '(1) '((1) 2)) (member "b" '("a" "b")) (memv "b" '("a" "b")))  ;=> (((1) 2) ("b") #f)
(memq 'c '(a b . c))                ;error: memq: Wrong type in arg2 c
(memv 9 5)                          ;error: memv: Wrong type in arg2 5
(member 9 '(1 . "x"))               ;error: member: Wrong type in arg2 (see errobj)
errobj                              ;=> "x"
(memq 'a '(a . c))                  ;=> (a . c)
(memq 9 c1)                         ;error: memq: Wrong type in arg2 (see errobj)

;; --- assq, assv, assoc ---
(list (assq 'b '((a . 1) (b . 2))) (assq 'z '((a . 1))) (assq 'a '()))  ;=> ((b . 2) #f #f)
(list (assv 2 '((1 . a) (2 . b))) (assoc '(k) '((j . 1) ((k) . 2))) (assoc "k" '(("k" . 3))))
;=> ((2 . b) ((k) . 2) ("k" . 3))
(assq 'x '((a . 1) 5))              ;error: assq: Wrong type in arg2 (see errobj)
errobj                              ;=> (5)
(assv 'x '((a . 1) . 7))            ;error: assv: Wrong type in arg2 7
(assoc 'x 'y)                       ;error: assoc: Wrong type in arg2 y
(define al (list '(a . 1)))
(set-cdr! al al)
(assq 'z al)                        ;error: assq: Wrong type in arg2 (see errobj)

;; --- argument counts ---
(cons 1)                            ;error: Wrong number of args to #[primitive-procedure cons]
(eq? 1 2 3)                         ;error: Wrong number of args to #[primitive-procedure eq?]

;; a circular and a dotted list, for the rows below
(define circ (list 1 2 3))
(set-cdr! (cddr circ) circ)
(define dotted '(1 2 . 3))

;; --- list-copy ---
(let* ((a (list 1 2 3)) (b (list-copy a))) (list b (eq? a b) (equal? a b)))  ;=> ((1 2 3) #f #t)
(list (list-copy '()) (list-copy dotted) (list-copy 5))                       ;=> (() (1 2 . 3) 5)
(list-copy circ)                    ;error: list-copy: Wrong type in arg1 (see errobj)

;; --- list-set! ---
(let ((l (list 1 2 3))) (list-set! l 2 'c) l)                                 ;=> (1 2 c)
(list-set! (list 1 2) 2 'x)         ;error: list-set!: Argument out of range 2
(list-set! (list 1 2) -1 'x)        ;error: list-set!: Argument out of range -1
(list-set! (list 1 2) 'a 'x)        ;error: list-set!: Wrong type in arg2 a
;; a circular list has every index; the steps are cut to less than a lap
(let ((c (list 1 2 3))) (set-cdr! (cddr c) c) (list-set! c 100000001 'z) (list (car c) (cadr c) (caddr c)))
;=> (1 2 z)

;; --- make-list ---
(list (make-list 3 'a) (make-list 0 'a) (make-list 2))                        ;=> ((a a a) () (#[unspecified] #[unspecified]))
(make-list -1 'a)                   ;error: make-list: Argument out of range -1
(make-list 'a)                      ;error: make-list: Wrong type in arg1 a
