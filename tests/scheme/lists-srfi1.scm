;; The list library: R7RS's list procedures and the SRFI 1 core.

(define circ (list 1 2 3))
(set-cdr! (cddr circ) circ)
(define dotted '(1 2 . 3))

;; --- iota ---
(list (iota 5) (iota 5 1) (iota 4 0 -2) (iota 0 7))                           ;=> ((0 1 2 3 4) (1 2 3 4 5) (0 -2 -4 -6) ())
(iota 3 0.5 2)                      ;=> (+500.0e-3 +2.5 +4.5)
(iota 3 1 0.5)                      ;=> (+1.0 +1.5 +2.0)
(iota 2 536870911)                  ;error: iota: numerical overflow -536870912
(iota 3 -536870911 -1)              ;error: iota: numerical overflow 536870911
(iota -1)                           ;error: iota: Argument out of range -1
(iota 2.0)                          ;error: iota: Wrong type in arg1 (see errobj)
(iota 2 'a)                         ;error: iota: Wrong type in arg2 a
(iota 2 0 'b)                       ;error: iota: Wrong type in arg3 b
(iota)                              ;error: iota: Wrong number of args to ()

;; --- member and assoc with an equality ---
;; called as (= x element): the first argument is always the one looked for
(member 2 '(1 2 3 4) <)             ;=> (3 4)
(member "B" '("a" "b" "c") string-ci=?)                                       ;=> ("b" "c")
(assoc 2 '((1 . a) (3 . b) (4 . c)) <)                                        ;=> (3 . b)
(assoc "B" '(("a" . 1) ("b" . 2)) string-ci=?)                                ;=> ("b" . 2)
(list (member 9 '(1 2) =) (assoc 9 '((1 . 2)) =))                             ;=> (#f #f)
;; the two-argument forms keep their own rules
(list (member '(a) '(b (a) c)) (assoc 'b '((a 1) (b 2))) (member 1 dotted))  ;=> (((a) c) (b 2) (1 2 . 3))
(member 1 '(1 2) 5)                 ;error: member: Wrong type in arg3 5
(member 1 dotted =)                 ;error: member: Wrong type in arg2 (see errobj)
(member 7 circ =)                   ;error: member: Wrong type in arg2 (see errobj)
(assoc 1 '(1 2) =)                  ;error: assoc: Wrong type in arg2 (see errobj)
(member 1 '(1) = 4)                 ;error: member: Wrong number of args to (#[primitive-procedure =] 4)

;; --- last-pair, last ---
(list (last-pair '(1 2 3)) (last-pair dotted) (last '(1 2 3)) (last '(a)))    ;=> ((3) (2 . 3) 3 a)
(last '())                          ;error: last: Wrong type in arg1 ()
(last-pair circ)                    ;error: last-pair: Wrong type in arg1 (see errobj)

;; --- take, drop ---
(list (take '(1 2 3 4) 2) (take '(1 2) 0) (take dotted 2) (take circ 5))     ;=> ((1 2) () (1 2) (1 2 3 1 2))
(list (drop '(1 2 3 4) 2) (drop '(1 2) 2) (drop dotted 2) (drop 5 0))        ;=> ((3 4) () 3 5)
(car (drop circ 100000001))         ;=> 3
(take '(1 2) 3)                     ;error: take: Argument out of range 3
(drop '(1 2) 3)                     ;error: drop: Argument out of range 3
(take '(1 2) -1)                    ;error: take: Argument out of range -1
(drop '(1 2) 'k)                    ;error: drop: Wrong type in arg2 k

;; --- filter, remove, partition ---
(list (filter odd? '(1 2 3 4 5)) (remove odd? '(1 2 3 4 5)) (filter odd? '()))  ;=> ((1 3 5) (2 4) ())
(call-with-values (lambda () (partition symbol? '(one 2 3 four five 6))) list)
;=> ((one four five) (2 3 6))
(filter 5 '(1))                     ;error: filter: Wrong type in arg1 5
(filter odd? dotted)                ;error: filter: Wrong type in arg2 (see errobj)
(remove odd? circ)                  ;error: remove: Wrong type in arg2 (see errobj)
(partition odd? 7)                  ;error: partition: Wrong type in arg2 7

;; --- reduce and the folds ---
(list (reduce + 0 '(1 2 3 4)) (reduce + 0 '()) (reduce max 'none '(3 9 2)))  ;=> (10 0 9)
(reduce list 'z '(1 2 3))           ;=> (3 (2 1))
(list (fold cons '() '(1 2 3)) (fold + 0 '(1 2 3)) (fold list '() '(a b c) '(1 2)))
;=> ((3 2 1) 6 (b 2 (a 1 ())))
(fold-left list '() '(1 2 3))       ;=> (((() 1) 2) 3)
(fold-left + 0 '(1 2) '(10 20 30))  ;=> 33
(list (fold-right cons '() '(1 2 3)) (fold-right list 'z '(1 2) '(a b c)))  ;=> ((1 2 3) (1 a (2 b z)))
;; a circular list walks beside a finite one; alone it is refused
(fold + 0 '(10 20 30 40) circ)      ;=> 107
(fold + 0 circ)                     ;error: fold: Wrong type in arg3 (see errobj)
(fold-right cons '() dotted)        ;error: fold-right: Wrong type in arg3 (see errobj)
(fold-left + 0 '(1) 'x)             ;error: fold-left: Wrong type in arg4 x
(reduce + 0 5)                      ;error: reduce: Wrong type in arg3 5
(fold car 0)                        ;error: fold: Wrong number of args to ()
;; a long list
(length (fold-right cons '() (iota 100000)))  ;=> 100000

;; --- delete, delete-duplicates ---
(list (delete 2 '(1 2 3 2)) (delete "a" '("a" "b")) (delete 2 '(1 2 3 4) <))  ;=> ((1 3) ("b") (1 2))
(delete-duplicates '(a b a c b a))  ;=> (a b c)
(delete-duplicates '((a . 1) (b . 2) (a . 3)) (lambda (x y) (eq? (car x) (car y))))  ;=> ((a . 1) (b . 2))
(delete 1 circ)                     ;error: delete: Wrong type in arg2 (see errobj)
(delete-duplicates '(1) 'f)         ;error: delete-duplicates: Wrong type in arg2 f

;; --- any, every, find, find-tail, list-index, count ---
(list (any odd? '(2 4 5)) (any odd? '(2 4)) (any odd? '()) (any (lambda (x) (and (> x 2) (* x 10))) '(1 3 5)))
;=> (#t #f #f 30)
(list (every odd? '(1 3)) (every odd? '(1 2)) (every odd? '()) (every (lambda (x) (* x 2)) '(1 2)))
;=> (#t #f #t 4)
(list (any < '(3 1) '(2 2)) (every < '(1 2) '(2 3 0)))                        ;=> (#t #t)
(list (find odd? '(2 3 5)) (find odd? '(2 4)) (find-tail odd? '(2 3 5)) (find-tail odd? '()))
;=> (3 #f (3 5) #f)
(list (list-index even? '(1 3 4)) (list-index even? '(1 3)) (list-index < '(3 2 1) '(1 2 3)))
;=> (2 #f 2)
(list (count odd? '(1 2 3)) (count < '(1 5 2) '(2 3 4 5)))                    ;=> (2 2)
(any odd? circ)                     ;error: any: Wrong type in arg2 (see errobj)
(every odd? dotted)                 ;error: every: Wrong type in arg2 (see errobj)
(find 'x '(1))                      ;error: find: Wrong type in arg1 x
(count odd? '(1) 5)                 ;error: count: Wrong type in arg3 5

;; --- filter-map, append-map ---
(filter-map (lambda (x) (and (odd? x) (* x x))) '(1 2 3))                     ;=> (1 9)
(filter-map (lambda (a b) (and (< a b) (list a b))) '(1 5 2) '(2 3 4))        ;=> ((1 2) (2 4))
(list (append-map list '(1 2) '(a b)) (append-map (lambda (x) (list x x)) '(1 2)) (append-map list '()))
;=> ((1 a 2 b) (1 1 2 2) ())
;; like append: the last result is shared, the others must be lists
(append-map (lambda (x) (if (= x 2) 'end (list x))) '(1 2))                  ;=> (1 . end)
(append-map (lambda (x) 'bad) '(1 2))                                         ;error: append-map: Wrong type in arg1 bad

;; --- append!, reverse! ---
(let* ((a (list 1 2)) (b (list 3)) (r (append! a '() b 4))) (list r (eq? r a) (cdr b)))
;=> ((1 2 3 . 4) #t 4)
(list (append!) (append! '() '()) (append! '() 5))                           ;=> (() () 5)
(let* ((a (list 1 2 3)) (r (reverse! a))) (list r (eq? (cddr r) a)))          ;=> ((3 2 1) #t)
(reverse! '())                      ;=> ()
;; nothing changes when an argument is refused
(define a2 (list 1 2))
(append! a2 dotted '(9))            ;error: append!: Wrong type in arg2 (see errobj)
a2                                  ;=> (1 2)
(reverse! dotted)                   ;error: reverse!: Wrong type in arg1 (see errobj)
dotted                              ;=> (1 2 . 3)
(reverse! circ)                     ;error: reverse!: Wrong type in arg1 (see errobj)
(car circ)                          ;=> 1

;; --- a procedure that cuts the list it walks ---
(define cut (list 1 2 3 4))
(filter (lambda (x) (set-cdr! cut '()) #t) cut)   ;error: filter: Wrong type in arg2 (see errobj)

;; --- the rest of SRFI 1: constructors ---
(list (xcons '(b c) 'a) (cons* 1 2 '(3 4)) (cons* 1 2) (cons* 1))      ;=> ((a b c) (1 2 3 4) (1 . 2) 1)
(list-tabulate 4 (lambda (i) (* i i)))                                 ;=> (0 1 4 9)
(list-tabulate 0 list)              ;=> ()
(define c3 (circular-list 'a 'b))
(list (car c3) (cadr c3) (caddr c3) (circular-list? c3) (length+ c3))  ;=> (a b a #t #f)
(cons*)                             ;error: cons*: Wrong number of args to ()
(list-tabulate -1 list)             ;error: list-tabulate: Argument out of range -1
(list-tabulate 2 5)                 ;error: list-tabulate: Wrong type in arg2 5
(circular-list)                     ;error: circular-list: Wrong number of args to ()

;; --- predicates ---
(map proper-list? (list '(1 2) '() dotted circ 5))     ;=> (#t #t #f #f #f)
(map circular-list? (list '(1 2) '() dotted circ 5))   ;=> (#f #f #f #t #f)
(map dotted-list? (list '(1 2) '() dotted circ 5))     ;=> (#f #f #t #f #t)
(list (not-pair? 5) (not-pair? '(1)) (null-list? '()) (null-list? '(1)) (null-list? circ))  ;=> (#t #f #t #f #f)
(null-list? 5)                      ;error: null-list?: Wrong type in arg1 5
(list (list= eq?) (list= eq? '(a)) (list= = '(1 2) '(1 2) '(1 2)) (list= = '(1 2) '(1 2 3)) (list= = '(1) '(2)))
;=> (#t #t #t #f #f)
;; the element of the earlier list comes first
(list= (lambda (a b) (< a b)) '(1 2) '(2 3))          ;=> #t
(list= eq? dotted)                  ;error: list=: Wrong type in arg2 (see errobj)

;; --- selectors ---
(define ten '(1 2 3 4 5 6 7 8 9 10))
(list (first ten) (second ten) (third ten) (fourth ten) (fifth ten) (sixth ten) (seventh ten) (eighth ten) (ninth ten) (tenth ten))
;=> (1 2 3 4 5 6 7 8 9 10)
(third '(1 2))                      ;error: third: Wrong type in arg1 (see errobj)
(first '())                         ;error: first: Wrong type in arg1 ()
(call-with-values (lambda () (car+cdr '(1 . 2))) list)  ;=> (1 2)
(car+cdr 5)                         ;error: car+cdr: Wrong type in arg1 5
(list (take-right '(a b c d e) 2) (drop-right '(a b c d e) 2) (take-right '(1 2 3 . d) 2) (drop-right '(1 2 3 . d) 2) (take-right '(1 2 3 . d) 0))
;=> ((d e) (a b c) (2 3 . d) (1) d)
(list (take! (list 1 2 3) 2) (drop-right! (list 1 2 3) 1))  ;=> ((1 2) (1 2))
(call-with-values (lambda () (split-at '(a b c d e f g h) 3)) list)  ;=> ((a b c) (d e f g h))
(call-with-values (lambda () (split-at! (list 1 2) 2)) list)         ;=> ((1 2) ())
(take-right '(1 2) 3)               ;error: take-right: Argument out of range 3
(drop-right circ 1)                 ;error: drop-right: Wrong type in arg1 (see errobj)
(split-at '(1 2) 3)                 ;error: split-at: Argument out of range 3
(split-at '(1 2) 'x)                ;error: split-at: Wrong type in arg2 x

;; --- length+, concatenate, append-reverse, zip, unzip ---
(list (length+ '(1 2 3)) (length+ '()) (length+ circ))  ;=> (3 0 #f)
(length+ dotted)                    ;error: length+: Wrong type in arg1 (see errobj)
(list (concatenate '((1 2) (3) () (4 5))) (concatenate '()) (concatenate! (list (list 1) (list 2))))  ;=> ((1 2 3 4 5) () (1 2))
(list (append-reverse '(3 2 1) '(4 5)) (append-reverse! (list 3 2 1) '(4 5)) (append-reverse '() 7))  ;=> ((1 2 3 4 5) (1 2 3 4 5) 7)
(append-reverse dotted '())         ;error: append-reverse: Wrong type in arg1 (see errobj)
(zip '(one two three) '(1 2 3) '(odd even odd even odd even odd even))  ;=> ((one 1 odd) (two 2 even) (three 3 odd))
(list (zip '(1 2 3)) (zip '(1 2) circ))                  ;=> (((1) (2) (3)) ((1 1) (2 2)))
(zip circ)                          ;error: zip: Wrong type in arg1 (see errobj)
(list (unzip1 '((1 a) (2 b))) (call-with-values (lambda () (unzip2 '((1 one) (2 two) (3 three)))) list))
;=> ((1 2) ((1 2 3) (one two three)))
(call-with-values (lambda () (unzip3 '((1 a x) (2 b y)))) list)              ;=> ((1 2) (a b) (x y))
(call-with-values (lambda () (unzip5 '((1 2 3 4 5)))) list)                  ;=> ((1) (2) (3) (4) (5))
(call-with-values (lambda () (unzip4 '((1 2 3 4) (5 6 7 8)))) list)          ;=> ((1 5) (2 6) (3 7) (4 8))
(unzip2 '((1 2) (3)))               ;error: unzip2: Wrong type in arg1 (see errobj)

;; --- unfold, the pair walks, reduce-right ---
(unfold (lambda (x) (> x 10)) (lambda (x) (* x x)) (lambda (x) (+ x 1)) 1)  ;=> (1 4 9 16 25 36 49 64 81 100)
(unfold null-list? car cdr '(1 2 3) (lambda (x) 'end))                     ;=> (1 2 3 . end)
(unfold-right zero? (lambda (x) (* x x)) (lambda (x) (- x 1)) 10)         ;=> (1 4 9 16 25 36 49 64 81 100)
(unfold-right null-list? car cdr '(1 2 3) '(tail))                         ;=> (3 2 1 tail)
(unfold 1 car cdr '())              ;error: unfold: Wrong type in arg1 1
(unfold car car cdr)                ;error: unfold: Wrong number of args to (#[primitive-procedure car] #[primitive-procedure car] #[primitive-procedure cdr])
(list (pair-fold cons '() '(a b c)) (pair-fold (lambda (a b acc) (cons (list a b) acc)) '() '(1 2) '(3 4 5)))
;=> (((c) (b c) (a b c)) (((2) (4 5)) ((1 2) (3 4 5))))
;; kons may change the tail it is given: the walk took its cdr first
(pair-fold (lambda (p acc) (set-cdr! p acc) p) '() (list 1 2 3))  ;=> (3 2 1)
(pair-fold-right cons '() '(a b c))  ;=> ((a b c) (b c) (c))
(pair-for-each (lambda (p) (display p)) '(a b c))  ;=> (a b c)(b c)(c)#[unspecified]
(pair-fold cons '() circ)           ;error: pair-fold: Wrong type in arg3 (see errobj)
(list (reduce-right + 0 '(1 2 3 4)) (reduce-right append '() '((1 2) (3) (4 5))) (reduce-right list 'z '(1 2 3)) (reduce-right + 0 '()))
;=> (10 (1 2 3 4 5) (1 (2 3)) 0)

;; --- take-while, drop-while, span, break ---
(list (take-while even? '(2 18 3 10 22 9)) (drop-while even? '(2 18 3 10 22 9)) (take-while even? '()) (take-while! odd? (list 1 3 4)))
;=> ((2 18) (3 10 22 9) () (1 3))
(call-with-values (lambda () (span even? '(2 18 3 10 22 9))) list)   ;=> ((2 18) (3 10 22 9))
(call-with-values (lambda () (break even? '(3 1 4 1 5 9 2 6))) list)  ;=> ((3 1) (4 1 5 9 2 6))
(call-with-values (lambda () (span! odd? (list 1 2))) list)          ;=> ((1) (2))
(call-with-values (lambda () (break! odd? (list 1 2))) list)         ;=> (() (1 2))
(take-while odd? dotted)            ;error: take-while: Wrong type in arg2 (see errobj)
(span 5 '(1))                       ;error: span: Wrong type in arg1 5

;; --- the other linear-update forms ---
(list (map! (lambda (x) (* x 2)) (list 1 2 3)) (map-in-order + '(1 2) '(10 20 30)) (filter! odd? (list 1 2 3)) (remove! odd? (list 1 2 3)))
;=> ((2 4 6) (11 22) (1 3) (2))
(list (delete! 2 (list 1 2 3)) (delete-duplicates! (list 1 2 1)) (append-map! list '(1 2)))  ;=> ((1 3) (1 2) (1 2))
(call-with-values (lambda () (partition! odd? (list 1 2 3))) list)  ;=> ((1 3) (2))

;; --- association lists ---
(list (alist-cons 'a 1 '((b . 2))) (alist-copy '((a . 1) (b . 2))))  ;=> (((a . 1) (b . 2)) ((a . 1) (b . 2)))
(define al '((a . 1)))
(eq? (car (alist-copy al)) (car al))  ;=> #f
(list (alist-delete 'a '((a . 1) (b . 2) (a . 3))) (alist-delete 2 '((1 . a) (2 . b) (3 . c)) <) (alist-delete! 'b (list (cons 'b 1))))
;=> (((b . 2)) ((1 . a) (2 . b)) ())
(alist-copy '(1))                   ;error: alist-copy: Wrong type in arg1 (see errobj)
(alist-delete 'a '((a . 1) 5))      ;error: alist-delete: Wrong type in arg2 (see errobj)

;; --- lists as sets ---
(list (lset<= eq? '(a) '(a b a) '(a b c c)) (lset<= eq?) (lset<= eq? '(a)) (lset<= eq? '(a b) '(a)))  ;=> (#t #t #t #f)
(list (lset= eq? '(b e a) '(a e b) '(e e b a)) (lset= eq?) (lset= eq? '(a)) (lset= eq? '(a) '(a b)))  ;=> (#t #t #t #f)
(lset-adjoin eq? '(a b c d c e) 'a 'e 'i 'o 'u)   ;=> (u o i a b c d c e)
(list (lset-union eq? '(a b c d e) '(a e i o u)) (lset-union eq? '(a a c) '(x a x)) (lset-union eq?) (lset-union eq? '(a b c)))
;=> ((u o i a b c d e) (x a a c) () (a b c))
(list (lset-intersection eq? '(a b c d e) '(a e i o u)) (lset-intersection eq? '(a x y a) '(x a x z)) (lset-intersection eq? '(a b c)))
;=> ((a e) (a x a) (a b c))
(list (lset-difference eq? '(a b c d e) '(a e i o u)) (lset-difference eq? '(a b c)))  ;=> ((b c d) (a b c))
(list (lset-xor eq? '(a b c d e) '(a e i o u)) (lset-xor eq?) (lset-xor eq? '(a b)))    ;=> ((i o u b c d) () (a b))
;; the intersection is with the union of the other lists
(call-with-values (lambda () (lset-diff+intersection eq? '(a b c d e) '(a e i o u) '(c))) list)  ;=> ((b d) (a c e))
(call-with-values (lambda () (lset-diff+intersection! eq? (list 1 2) '(2))) list)  ;=> ((1) (2))
(list (lset-union! eq? (list 1) (list 2)) (lset-intersection! eq? (list 1 2) '(2)) (lset-difference! eq? (list 1 2) '(2)) (lset-xor! eq? (list 1) (list 2)))
;=> ((2 1) (2) (1) (2 1))
;; the equality is called with the element of the earlier list first
(lset<= (lambda (a b) (< a b)) '(1 2) '(3))  ;=> #t
(lset-union eq? '(a) 5)             ;error: lset-union: Wrong type in arg2 5
(lset-intersection 5 '(a))          ;error: lset-intersection: Wrong type in arg1 5
(lset= eq? circ)                    ;error: lset=: Wrong type in arg2 (see errobj)
