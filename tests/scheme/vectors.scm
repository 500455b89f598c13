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

;; --- vector-map, vector-for-each ---
(list (vector-map (lambda (x) (* x x)) #(1 2 3)) (vector-map + #(1 2 3) #(10 20)) (vector-map car #()))
;=> (#(1 4 9) #(11 22) #())
(let ((out '())) (vector-for-each (lambda (x) (set! out (cons x out))) #(1 2 3)) out)  ;=> (3 2 1)
(let ((out '())) (vector-for-each (lambda (a b) (set! out (cons (- a b) out))) #(5 6 7) #(1 1)) out)  ;=> (5 4)
;; the procedure may change the vector it walks: indices were checked once
(let ((v (vector 1 2 3))) (vector-map (lambda (x) (vector-fill! v 0) x) v))   ;=> #(1 0 0)
(vector-map 5 #(1))                 ;error: vector-map: Wrong type in arg1 5
(vector-map car '(1))               ;error: vector-map: Wrong type in arg2 (see errobj)
(vector-for-each car #(1) 'x)       ;error: vector-for-each: Wrong type in arg3 x

;; --- vector->list, vector-copy with ranges ---
(list (vector->list #(1 2 3)) (vector->list #(1 2 3) 1) (vector->list #(1 2 3) 1 2) (vector->list #(1 2 3) 3))
;=> ((1 2 3) (2 3) (2) ())
(list (vector-copy #(1 2 3)) (vector-copy #(1 2 3) 1) (vector-copy #(1 2 3) 0 2) (vector-copy #(1 2 3) 2 2))
;=> (#(1 2 3) #(2 3) #(1 2) #())
(let ((v (vector 1 2))) (eq? v (vector-copy v)))                              ;=> #f
(vector->list #(1 2) 3)             ;error: vector->list: Argument out of range 3
(vector->list #(1 2) 1 0)           ;error: vector->list: Argument out of range 0
(vector-copy #(1 2) 'a)             ;error: vector-copy: Wrong type in arg2 a
(vector-copy "ab")                  ;error: vector-copy: Wrong type in arg1 (see errobj)
(vector->list)                      ;error: Wrong number of args to #[primitive-procedure vector->list]
(vector-copy)                       ;error: vector-copy: Wrong number of args to ()

;; --- vector-fill! with a range, vector-copy! ---
(let ((v (make-vector 5 0))) (vector-fill! v 'x 1 3) (vector-fill! v 'y 4) v)  ;=> #(0 x x 0 y)
(let ((v (make-vector 2 0))) (vector-fill! v 7) v)                            ;=> #(7 7)
(let ((v (make-vector 5 0))) (vector-copy! v 1 #(a b c)) v)                   ;=> #(0 a b c 0)
(let ((v (make-vector 5 0))) (vector-copy! v 3 #(a b c d) 2) v)               ;=> #(0 0 0 c d)
(let ((v (vector 1 2 3 4 5))) (vector-copy! v 1 v 0 3) v)                     ;=> #(1 1 2 3 5)
(let ((v (vector 1 2 3 4 5))) (vector-copy! v 0 v 2) v)                       ;=> #(3 4 5 4 5)
(define w (vector 1 2 3))
(vector-copy! w 2 #(a b))           ;error: vector-copy!: Argument out of range 2
(vector-copy! w 0 #(a) 0 2)         ;error: vector-copy!: Argument out of range 2
(vector-copy! w 0 'v)               ;error: vector-copy!: Wrong type in arg3 v
(vector-copy! 'w 0 #())             ;error: vector-copy!: Wrong type in arg1 w
(vector-fill! w 0 1 5)              ;error: vector-fill!: Argument out of range 5
(vector-fill! w 0 'a)               ;error: vector-fill!: Wrong type in arg3 a
(vector-fill! 'w 0)                 ;error: vector-fill!: Wrong type in arg1 w
w                                   ;=> #(1 2 3)

;; --- vector-append ---
(list (vector-append #(1) #(2 3) #()) (vector-append) (vector-append #(a)))  ;=> (#(1 2 3) #() #(a))
(let ((v (vector 1))) (eq? v (vector-append v)))                              ;=> #f
(vector-append #(1) '(2))           ;error: vector-append: Wrong type in arg2 (see errobj)
(vector-append 5)                   ;error: vector-append: Wrong type in arg1 5

;; --- string->vector, vector->string ---
(list (string->vector "abc") (string->vector "abc" 1) (string->vector "abc" 1 2) (string->vector ""))
;=> (#(#\a #\b #\c) #(#\b #\c) #(#\b) #())
(list (vector->string #(#\a #\b)) (vector->string #(#\a #\b #\c) 1) (vector->string #(1 #\b 2) 1 2))
;=> ("ab" "bc" "b")
(vector->string #(#\a 1))           ;error: vector->string: Wrong type in arg1 (see errobj)
(vector->string #(#\a) 2)           ;error: vector->string: Argument out of range 2
(string->vector 'a)                 ;error: string->vector: Wrong type in arg1 a
