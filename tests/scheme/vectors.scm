;; Vectors.

;; --- the one empty vector ---
(list (eq? (make-vector 0) (vector)) (eq? (vector) (list->vector '())) (eq? #() (vector)))  ;=> (#t #t #t)
(list (vector-length (vector)) (vector->list (vector)))          ;=> (0 ())

;; --- construction ---
(list (make-vector 3 'a) (vector 1 "b" #\c) (list->vector '(1 (2) 3)))  ;=> (#(a a a) #(1 "b" #\c) #(1 (2) 3))
(vector-ref (make-vector 2) 0)      ;=> #[undefined]
(vector-length (make-vector 1000000 0))  ;=> 1000000
(make-vector 268435457)             ;error: vector: Could not allocate +1.073741828e9
(make-vector -1)                    ;error: vector: Could not allocate -1
(make-vector 'a)                    ;error: make-vector: Wrong type in arg1 a
(list->vector '(1 . 2))             ;error: vector: Wrong type in arg1 (see errobj)
errobj                              ;=> (1 . 2)
(list->vector 5)                    ;error: vector: Wrong type in arg1 5
(define c (list 1 2))
(set-cdr! (cdr c) c)
(list->vector c)                    ;error: vector: Wrong type in arg1 (see errobj)
(let ((l (list 1 2))) (eq? (vector->list (list->vector l)) l))  ;=> #f

;; --- predicate and length ---
(list (vector? #(1)) (vector? #()) (vector? '(1)) (vector? "a"))  ;=> (#t #t #f #f)
(vector-length #(1 2 3))            ;=> 3
(vector-length '(1))                ;error: vector-length: Wrong type in arg1 (see errobj)

;; --- access and update ---
(define v (vector 1 2))
(list (vector-ref v 0) (vector-ref v 1))                        ;=> (1 2)
(vector-ref v 2)                    ;error: vector-ref: Argument out of range 2
(vector-ref v -1)                   ;error: vector-ref: Argument out of range -1
(vector-ref v 'x)                   ;error: vector-ref: Wrong type in arg2 x
(vector-ref '(1) 0)                 ;error: vector-ref: Wrong type in arg1 (see errobj)
(list (vector-set! v 1 'b) v)       ;=> (#[unspecified] #(1 b))
(vector-set! v -1 0)                ;error: vector-set!: Argument out of range -1
(vector-set! v 2 0)                 ;error: vector-set!: Argument out of range 2
(vector-set! "ab" 0 0)              ;error: vector-set!: Wrong type in arg1 (see errobj)
(vector-set! (vector) 0 0)          ;error: vector-set!: Argument out of range 0
v                                   ;=> #(1 b)

;; --- fill and conversion ---
(list (vector-fill! v 0) v)         ;=> (#[unspecified] #(0 0))
(vector-fill! 'v 0)                 ;error: vector-fill!: Wrong type in arg1 v
(vector->list #(a (b) c))           ;=> (a (b) c)
(vector->list '(a))                 ;error: vector->list: Wrong type in arg1 (see errobj)
;; a large vector survives the collections its conversion causes
(define big (make-vector 10000 'x))
(vector-set! big 9999 'last)
(let ((l (vector->list big))) (list (length l) (list-ref l 9999) (equal? (list->vector l) big)))  ;=> (10000 last #t)
