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
