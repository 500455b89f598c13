;; Vectors of the R7RS set: vector-map, vector-for-each, ranges, vector-copy!,
;; vector-append.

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
