;; Hash tables: the SRFI 69 procedures, the four kinds of key, growth.

;; --- construction and the printed form ---
(define t (make-hash-table))
(list (hash-table? t) (hash-table? '()) (hash-table? (vector)))  ;=> (#t #f #f)
t                                   ;=> #[hash-table 0]
(hash-table-set! t 'a 1)
t                                   ;=> #[hash-table 1]
(equal? (make-hash-table) (make-hash-table))  ;=> #f
(make-hash-table 5)                 ;error: make-hash-table: Wrong type in arg1 5
(make-hash-table eq? 'h)            ;error: make-hash-table: Wrong type in arg2 h
(eq? (hash-table-equivalence-function (make-hash-table)) equal?)  ;=> #t
(map (lambda (e) (eq? (hash-table-hash-function (make-hash-table e)) (if (eq? e eq?) hash-by-identity (if (eq? e string=?) string-hash hash))))
     (list eq? eqv? equal? string=?))  ;=> (#t #t #t #t)

;; --- set, ref, delete (equal? by default) ---
(define t (make-hash-table))
(hash-table-set! t '(1 2) 'list)
(hash-table-set! t "str" 'string)
(hash-table-set! t #(1 "v") 'vector)
(hash-table-set! t 2.5 'flonum)
(hash-table-set! t #u8(1 2) 'bytes)
(map (lambda (k) (hash-table-ref/default t k #f)) (list (list 1 2) (string #\s #\t #\r) (vector 1 "v") 2.5 (bytevector 1 2) 'none))
;=> (list string vector flonum bytes #f)
(hash-table-ref t (list 1 2))       ;=> list
(hash-table-ref t 'none)            ;error: hash-table-ref: no value for key none
(hash-table-ref t 'none (lambda () 'thunk))  ;=> thunk
(hash-table-ref t 'none 5)          ;error: hash-table-ref: Wrong type in arg3 5
(hash-table-ref t 'none car cdr)    ;error: hash-table-ref: Wrong number of args to (#[primitive-procedure car] #[primitive-procedure cdr])
(hash-table-set! t '(1 2) 'again)
(list (hash-table-ref t '(1 2)) (hash-table-size t) (hash-table-count t))  ;=> (again 5 5)
(list (hash-table-contains? t "str") (hash-table-exists? t "nope"))  ;=> (#t #f)
(hash-table-delete! t "str")
(hash-table-delete! t "never there")
(list (hash-table-contains? t "str") (hash-table-size t))  ;=> (#f 4)
(hash-table-set! 'x 1 2)            ;error: hash-table-set!: Wrong type in arg1 x
(hash-table-ref/default "t" 1 2)    ;error: hash-table-ref/default: Wrong type in arg1 (see errobj)
(hash-table-size '())               ;error: hash-table-size: Wrong type in arg1 ()
;; circular keys hash and compare without a hang
(define circ (list 1 2))
(set-cdr! (cdr circ) circ)
(hash-table-set! t circ 'circular)
(hash-table-ref t circ)             ;=> circular

;; --- eq?, eqv? and string tables ---
(define e (make-hash-table eq?))
(define k1 (list 'k))
(hash-table-set! e k1 'found)
(hash-table-set! e 'sym 'symbol)
(gc)
(list (hash-table-ref/default e k1 #f) (hash-table-ref/default e (list 'k) #f) (hash-table-ref/default e 'sym #f))
;=> (found #f symbol)
(define v (make-hash-table eqv?))
(hash-table-set! v 1.5 'a)
(hash-table-set! v 0.0 'zero)
(hash-table-set! v "s" 'b)
(list (hash-table-ref/default v 1.5 #f) (hash-table-ref/default v -0.0 #f) (hash-table-ref/default v "s" #f))  ;=> (a zero #f)
(define s (make-hash-table string=?))
(hash-table-set! s "ab" 1)
(hash-table-ref s (string #\a #\b)) ;=> 1
(hash-table-ref/default s "AB" 0)   ;=> 0
(hash-table-set! s 'ab 1)           ;error: hash-table-set!: Wrong type in arg2 ab
(hash-table-ref/default s 5 0)      ;error: hash-table-ref/default: Wrong type in arg2 5
(define ci (make-hash-table string-ci=?))
(hash-table-set! ci "Hello" 1)
(hash-table-ref/default ci "hELLO" 0)  ;=> 1
;; any other equivalence is called, with the hash given or hash
(define m (make-hash-table (lambda (a b) (= (remainder a 10) (remainder b 10))) (lambda (x) (remainder x 10))))
(hash-table-set! m 13 'thirteen)
(list (hash-table-ref/default m 23 #f) (hash-table-ref/default m 14 #f))  ;=> (thirteen #f)
(define bad (make-hash-table = (lambda (x) 'oops)))
(hash-table-set! bad 1 1)           ;error: hash-table-set!: hash function gave no exact integer:  oops

;; --- update ---
(define u (make-hash-table))
(hash-table-update!/default u 'n (lambda (x) (+ x 1)) 10)
(hash-table-update!/default u 'n (lambda (x) (+ x 1)) 10)
(hash-table-ref u 'n)               ;=> 12
(hash-table-update! u 'n (lambda (x) (* x 2)))
(hash-table-ref u 'n)               ;=> 24
(hash-table-update! u 'm (lambda (x) (cons 1 x)) (lambda () '()))
(hash-table-ref u 'm)               ;=> (1)
(hash-table-update! u 'missing (lambda (x) x))  ;error: hash-table-update!: no value for key missing
(hash-table-update! u 'n 5)         ;error: hash-table-update!: Wrong type in arg3 5
(hash-table-update!/default u 'n car)  ;error: hash-table-update!/default: Wrong number of args to (#[hash-table 2] n #[primitive-procedure car])
;; a failing update leaves the value as it was
(hash-table-update! u 'n (lambda (x) (car x)))  ;error: car: Wrong type in arg1 24
(hash-table-ref u 'n)               ;=> 24

;; --- whole contents ---
(define w (alist->hash-table '((a . 1) (b . 2) (a . 3))))
(hash-table-ref w 'a)               ;=> 1
(sort (map symbol->string (hash-table-keys w)) string<?)  ;=> ("a" "b")
(sort (hash-table-values w) <)      ;=> (1 2)
(sort (map cdr (hash-table->alist w)) <)  ;=> (1 2)
(hash-table-fold w (lambda (k v acc) (+ v acc)) 0)  ;=> 3
(hash-table-fold (lambda (k v acc) (+ v acc)) 100 w)  ;=> 103
(define seen 0)
(hash-table-walk w (lambda (k v) (set! seen (+ seen v))))
seen                                ;=> 3
;; the walk sees the associations there were when it began
(hash-table-walk w (lambda (k v) (hash-table-delete! w 'b) (hash-table-set! w (list k) v)))
(hash-table-size w)                 ;=> 3
(hash-table-walk w car)             ;error: apply: Wrong number of args to #[primitive-procedure car]
(hash-table-walk w 5)               ;error: hash-table-walk: Wrong type in arg2 5
(define w2 (hash-table-copy w))
(hash-table-set! w2 'a 'changed)
(list (hash-table-ref w 'a) (hash-table-ref w2 'a) (hash-table-size w2))  ;=> (1 changed 3)
(hash-table-clear! w2)
(list (hash-table-size w2) (hash-table-ref/default w2 'a 'gone))  ;=> (0 gone)
(hash-table-merge! w2 (alist->hash-table '((x . 1))))  ;=> #[hash-table 1]
(hash-table-ref (alist->hash-table '(("k" . 1)) string=?) "k")  ;=> 1
(alist->hash-table '(1 2))          ;error: alist->hash-table: Wrong type in arg1 (see errobj)
(alist->hash-table '() 'e)          ;error: alist->hash-table: Wrong type in arg2 e

;; --- hash functions ---
(list (= (hash (list 1 "a")) (hash (list 1 (string #\a)))) (= (string-hash "abc") (string-hash (string-copy "abc"))) (= (string-ci-hash "ABC") (string-ci-hash "abc")))  ;=> (#t #t #t)
(map (lambda (x) (let ((h (hash x 10))) (and (>= h 0) (< h 10)))) (list 'a "b" 1.5 (list 1) (vector 2) #\c 7))  ;=> (#t #t #t #t #t #t #t)
(= (hash-by-identity k1) (hash-by-identity k1))  ;=> #t
(hash 'a 0)                         ;error: hash: Argument out of range 0
(hash 'a 'b)                        ;error: hash: Wrong type in arg2 b
(string-hash 'a)                    ;error: string-hash: Wrong type in arg1 a

;; --- growth ---
;; many keys of each kind, across collections; deleting half keeps the rest
(define g (make-hash-table))
(do ((i 0 (+ i 1))) ((= i 50000)) (hash-table-set! g i (* 2 i)))
(do ((i 0 (+ i 1))) ((= i 20000)) (hash-table-set! g (number->string i) i))
(gc)
(list (hash-table-size g) (hash-table-ref g 49999) (hash-table-ref g "19999"))  ;=> (70000 99998 19999)
(do ((i 0 (+ i 2))) ((>= i 50000)) (hash-table-delete! g i))
(list (hash-table-size g) (hash-table-ref/default g 2 #f) (hash-table-ref g 3))  ;=> (45000 #f 6)
(define ge (make-hash-table eq?))
(define keys (let loop ((i 0) (acc '())) (if (= i 20000) acc (loop (+ i 1) (cons (list i) acc)))))
(for-each (lambda (k) (hash-table-set! ge k (car k))) keys)
(gc)
(let loop ((ks keys) (ok #t)) (if (null? ks) ok (loop (cdr ks) (and ok (eqv? (hash-table-ref/default ge (car ks) #f) (car (car ks)))))))  ;=> #t
(define gc2 (make-hash-table (lambda (a b) (= a b)) (lambda (x) x)))
(do ((i 0 (+ i 1))) ((= i 5000)) (hash-table-set! gc2 i i))
(list (hash-table-size gc2) (hash-table-ref gc2 4999))  ;=> (5000 4999)
