;; The collector: reports, dead ports, and data that must survive it.

(gc)                                ;=> #[unspecified]
;; (verbose n) returns the old level; from level 1 on each evaluation is
;; followed by its timing line, and level 3 reports every collection.
(verbose 3)
;~ cons work
;.. 0
(gc)
;~ ports collected
;.. ;Evaluation took
(verbose 0)                         ;=> 3

;; --- an unreachable open port is closed by the next collection ---
(define p (open-input-file "gc/data.txt"))
(set! p #f)
(begin (verbose 3) (gc))            ;~ , 1 ports collected
(verbose 0)

;; --- structures that must be marked without looping or losing parts ---
(define (build n) (let loop ((i 0) (l '())) (if (= i n) l (loop (+ i 1) (cons i l)))))
(define big (build 200000))
(length big)                        ;=> 200000
(define c (list 1 2 3))
(set-cdr! (cddr c) c)
(define v (make-vector 2 0))
(vector-set! v 0 v)
(define (self) self)
(define s (make-string 3 #\z))
(define (nest n) (let loop ((i 0) (x '())) (if (= i n) x (loop (+ i 1) (list x)))))
(define deep (nest 1000000))
(gc)                                ;=> #[unspecified]
(list (car c) (cadddr c))           ;=> (1 1)
(eq? (vector-ref v 0) v)            ;=> #t
(eq? (self) self)                   ;=> #t
s                                   ;=> "zzz"
(length big)                        ;=> 200000
(car (list-tail big 199999))        ;=> 0
(let loop ((x deep) (n 0)) (if (null? x) n (loop (car x) (+ n 1))))   ;=> 1000000

;; --- garbage churn keeps the live data intact ---
(define (churn n) (if (> n 0) (begin (make-vector 100 n) (build 10) (churn (- n 1)))))
(churn 20000)
(length big)                        ;=> 200000
(vector-ref (vector 1 2 3) 2)       ;=> 3

;; --- vectors of numbers that take cells after a collection ---
;; A collection may pass over a vector of numbers; every way of storing
;; into it afterwards must make the next one look at the elements again.
(define nums (make-vector 1000 0))
(define filled (make-vector 3 0))
(define copied (make-vector 3 0))
(define mapped (vector-map (lambda (x) (* x 2)) (vector 1 2 3)))
(define-record-type box (make-box v) box? (v box-v set-box-v!))
(define b (make-box 0))
(define h (make-hash-table))
(gc)
(vector-set! nums 500 (list 'a (make-string 2 #\b)))
(vector-fill! filled (list 1 2))
(vector-copy! copied 0 (vector (list 3) (list 4) (list 5)))
(vector-set! mapped 1 (cons 'm 'n))
(set-box-v! b (list 9))
(hash-table-set! h (list 'k) (list 'v))
(gc)
(churn 200)
(gc)
(vector-ref nums 500)               ;=> (a "bb")
filled                              ;=> #((1 2) (1 2) (1 2))
copied                              ;=> #((3) (4) (5))
mapped                              ;=> #(2 (m . n) 6)
(box-v b)                           ;=> (9)
(hash-table-ref h (list 'k))        ;=> (v)
(equal? (make-vector 2 0) (let ((w (make-vector 2 (list 0)))) (vector-fill! w 0) w))  ;=> #t

;; --- stores into the cells made at start-up ---
;; Collections scan only the start-up cells written since: built-in names
;; given new values, the *features* list changed in place, errobj, the
;; current ports, new names in the symbol table, a built-in syntax
;; redefined. What each store put there must outlive the collections.
(define features-rest (cdr *features*))
(define second-feature (car features-rest))
(define (list-copy l) (list 'mine l))
(set! vector-map (let ((v (make-vector 3 (list 'kept)))) (lambda args v)))
(set-cdr! *features* (list (make-string 2 #\f)))
(set-car! features-rest (list 'first-feature))
(define fresh (map (lambda (i) (string->symbol (string-append "fresh-" (number->string i)))) (build 300)))
(define-syntax when (syntax-rules () ((_ c e) (if c (list 'my-when e) #f))))
(car (make-string 2 #\z))           ;error: car: Wrong type in arg1 (see errobj)
(with-output-to-string (lambda () (churn 300) (gc) (display "out")))   ;=> "out"
(churn 2000)
(gc)
(churn 200)
(list-copy 1)                       ;=> (mine 1)
(vector-map car)                    ;=> #((kept) (kept) (kept))
(cadr *features*)                   ;=> "ff"
(car features-rest)                 ;=> (first-feature)
errobj                              ;=> "zz"
(eq? (string->symbol "fresh-7") (list-ref fresh 292))   ;=> #t
(symbol->string (car fresh))        ;=> "fresh-299"
(when #t 5)                         ;=> (my-when 5)
(set-car! features-rest second-feature)
(set-cdr! *features* features-rest)
*features*                          ;=> (full-continuation substring-move i/o-extensions)
