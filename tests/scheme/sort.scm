;; Sorting and merging: lists and vectors, stability, argument checks.

;; --- sort ---
(sort '(3 1 2) <)                   ;=> (1 2 3)
(sort '() <)                        ;=> ()
(sort '(1) <)                       ;=> (1)
(sort (vector 5 3 9 1) <)           ;=> #(1 3 5 9)
(sort (vector) <)                   ;=> #()
(sort '(3 1 2) >)                   ;=> (3 2 1)
(sort '("pear" "apple" "fig") string<?)  ;=> ("apple" "fig" "pear")
(sort '(#\c #\a #\b) char<?)        ;=> (#\a #\b #\c)
(equal? (sort '(2.5 -1.0 1e3 0.0) <) '(-1.0 0.0 2.5 1e3))  ;=> #t
;; the argument is left as it was
(define l (list 3 1 2))
(list (sort l <) l)                 ;=> ((1 2 3) (3 1 2))
(define v (vector 3 1 2))
(list (sort v <) v)                 ;=> (#(1 2 3) #(3 1 2))
;; stable: equal keys keep their order, in lists and vectors
(define pairs '((1 . a) (0 . b) (1 . c) (0 . d) (1 . e) (0 . f)))
(define (car<? x y) (< (car x) (car y)))
(sort pairs car<?)                  ;=> ((0 . b) (0 . d) (0 . f) (1 . a) (1 . c) (1 . e))
(sort (list->vector pairs) car<?)   ;=> #((0 . b) (0 . d) (0 . f) (1 . a) (1 . c) (1 . e))
;; a comparison that is always true or always false still terminates
(sort '(1 2 3 4) (lambda (a b) #t)) ;=> (4 3 2 1)
(sort '(1 2 3 4) (lambda (a b) #f)) ;=> (1 2 3 4)
(sort 5 <)                          ;error: sort: Wrong type in arg1 5
(sort '(1 . 2) <)                   ;error: sort: Wrong type in arg1 (see errobj)
(define circ (list 1 2))
(set-cdr! (cdr circ) circ)
(sort circ <)                       ;error: sort: Wrong type in arg1 (see errobj)
(sort '(2 1) 'less)                 ;error: sort: Wrong type in arg2 less
(sort '(2 a) <)                     ;error: <: Wrong type in arg1 a
(sort '(1 2) (lambda (a) #t))       ;error: apply: Wrong number of args to #[CLOSURE (a) #t]

;; --- sort! ---
(define l2 (list 5 2 4 1 3))
(define s2 (sort! l2 <))
(list s2 l2 (eq? s2 l2))            ;=> ((1 2 3 4 5) (1 2 3 4 5) #t)
(define v2 (vector 5 2 4 1 3))
(list (sort! v2 >) v2)              ;=> (#(5 4 3 2 1) #(5 4 3 2 1))
;; a comparison that fails part way leaves the argument unchanged
(define l3 (list 3 1 'x 2))
(sort! l3 <)                        ;error: <: Wrong type in arg2 x
l3                                  ;=> (3 1 x 2)
(define v3 (vector 3 1 'x 2))
(sort! v3 <)                        ;error: <: Wrong type in arg2 x
v3                                  ;=> #(3 1 x 2)
(sort! "abc" char<?)                ;error: sort!: Wrong type in arg1 (see errobj)
(sort! (list 1) 0)                  ;error: sort!: Wrong type in arg2 0

;; --- list-sort, vector-sort, vector-sort! (comparison first) ---
(list-sort < '(3 2 1))              ;=> (1 2 3)
(list-sort '(3 2 1) <)              ;error: list-sort: Wrong type in arg1 (see errobj)
(list-sort < #(3 2 1))              ;error: list-sort: Wrong type in arg2 (see errobj)
(list (vector-sort < #(5 4 3 2 1)) (vector-sort < #(5 4 3 2 1) 2) (vector-sort < #(5 4 3 2 1) 1 4) (vector-sort < #(1 2) 1 1))
;=> (#(1 2 3 4 5) #(1 2 3) #(2 3 4) #())
(vector-sort < #(1 2) 3)            ;error: vector-sort: Argument out of range 3
(vector-sort < #(1 2) 1 0)          ;error: vector-sort: Argument out of range 0
(vector-sort < #(1 2) 'a)           ;error: vector-sort: Wrong type in arg3 a
(vector-sort < '(1 2))              ;error: vector-sort: Wrong type in arg2 (see errobj)
(vector-sort <)                     ;error: vector-sort: Wrong number of args to (#[primitive-procedure <])
(define v4 (vector 5 4 3 2 1))
(list (vector-sort! v4 < 1 4) v4)   ;=> (#[unspecified] #(5 2 3 4 1))
(vector-sort! v4 <)
v4                                  ;=> #(1 2 3 4 5)
(vector-sort! < v4)                 ;error: vector-sort!: Wrong type in arg1 (see errobj)

;; --- merge, merge!, sorted? ---
(merge '(1 3 5) '(2 4 6) <)         ;=> (1 2 3 4 5 6)
(merge '() '(1 2) <)                ;=> (1 2)
(merge '(1 2) '() <)                ;=> (1 2)
;; on ties the first list's elements come first
(merge '((0 . a) (1 . b)) '((0 . c) (1 . d)) car<?)  ;=> ((0 . a) (0 . c) (1 . b) (1 . d))
(define m1 (list 1 4))
(define m2 (list 2 3))
(list (merge m1 m2 <) m1 m2)        ;=> ((1 2 3 4) (1 4) (2 3))
(merge! (list 1 4) (list 2 3) <)    ;=> (1 2 3 4)
(merge '(1) 2 <)                    ;error: merge: Wrong type in arg2 2
(merge '(1) '(2) 3)                 ;error: merge: Wrong type in arg3 3
(map (lambda (s) (sorted? s <)) (list '() '(1) '(1 2 2 3) '(1 3 2) #() #(1 1 2) #(2 1)))  ;=> (#t #t #t #f #t #t #f)
(sorted? 'a <)                      ;error: sorted?: Wrong type in arg1 a

;; --- large inputs ---
;; a long list sorts without deep recursion, and survives the collections
;; (a million elements sort in about half a second)
(define (pseudo n) (let loop ((i 0) (x 7) (acc '())) (if (= i n) acc (loop (+ i 1) (remainder (+ (* x 1103) 12345) 65536) (cons x acc)))))
(define big (pseudo 30000))
(define sorted-big (sort big <))
(list (length sorted-big) (sorted? sorted-big <) (= (car sorted-big) (apply min big)) (= (list-ref sorted-big 29999) (apply max big)))  ;=> (30000 #t #t #t)
(define sorted-big2 (sort big (lambda (a b) (> a b))))
(list (sorted? sorted-big2 >) (equal? (reverse sorted-big2) sorted-big))  ;=> (#t #t)
(sorted? (sort (list->vector (pseudo 16383)) <) <)  ;=> #t
