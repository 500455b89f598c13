;; Continuations re-entered after the code that captured them has returned:
;; every return gets lists of its own, and earlier results stay as they were.

;; (twice make) calls make, whose code captures a continuation with (grab)
;; (which gives 2 the first time), keeps the result, and re-enters the
;; continuation once with 20; it then lists both results, calling those
;; that are procedures, once both returns are over.
(define saved #f)
(define (grab) (call/cc (lambda (c) (set! saved c) 2)))
(define (twice make)
  (let ((results '()))
    (set! saved #f)
    (let ((r (make)))
      (set! results (cons r results))
      (if (= (length results) 1) (saved 20))
      (map (lambda (r) (if (procedure? r) (r) r)) (reverse results)))))

;; --- argument lists that become frames ---
(define (j a b) (lambda () (list a b)))
(twice (lambda () (j 1 (grab))))                                ;=> ((1 2) (1 20))
(twice (lambda () (let ((a 1) (b (grab))) (lambda () (list a b)))))   ;=> ((1 2) (1 20))
(twice (lambda () ((lambda (a b) (lambda () (list a b))) 1 (grab))))  ;=> ((1 2) (1 20))
(define (g . args) args)
(twice (lambda () (g 1 (grab) 3)))                              ;=> ((1 2 3) (1 20 3))
(twice (lambda () (g (grab) 3)))                                ;=> ((2 3) (20 3))
;; the values of the arguments before the capture, not what the first
;; call's body made of its frame
(define (s a b) (set! a (+ a 100)) (list a b))
(twice (lambda () (s 1 (grab))))                                ;=> ((101 2) (101 20))
;; past the values the eval loop keeps, and past a whole activation's worth
(twice (lambda () (g 1 2 3 4 5 (grab) 7)))                      ;=> ((1 2 3 4 5 2 7) (1 2 3 4 5 20 7))
(twice (lambda () (g 1 2 3 (grab) 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22)))
;=> ((1 2 3 2 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22) (1 2 3 20 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22))
(twice (lambda () (g 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 (grab) 24)))
;=> ((1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 2 24) (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 20 24))
;; primitives that keep their argument list
(twice (lambda () (list 1 2 3 (grab) 5)))                       ;=> ((1 2 3 2 5) (1 2 3 20 5))
(twice (lambda () (list 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 (grab) 19)))
;=> ((1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 2 19) (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 20 19))
(twice (lambda () (call-with-values (lambda () (values 1 2 3 (grab))) list)))
;=> ((1 2 3 2) (1 2 3 20))

;; --- a search that collects its solutions ---
(define fail-stack '())
(define (fail)
  (if (null? fail-stack)
      (error "no more choices")
      (let ((k (car fail-stack)))
        (set! fail-stack (cdr fail-stack))
        (k 'retry))))
(define (amb choices)
  (call/cc
   (lambda (return)
     (for-each (lambda (c) (call/cc (lambda (next) (set! fail-stack (cons next fail-stack)) (return c)))) choices)
     (fail))))
(define (tuple . xs) xs)
(define (all-solutions make)
  (let ((found '()))
    (call/cc
     (lambda (done)
       (set! fail-stack (list (lambda (v) (done #f))))
       (set! found (cons (make) found))
       (fail)))
    (reverse found)))
(all-solutions (lambda () (tuple (amb '(1 2)) (amb '(a b)))))   ;=> ((1 a) (1 b) (2 a) (2 b))

;; --- apply hands the callee a list of its own ---
(define (shift-middle lst) (apply (lambda (a b c) (set! b (+ b 100)) (list a b c)) lst))
(define data (list 1 2 3))
(shift-middle data)                                             ;=> (1 102 3)
data                                                            ;=> (1 2 3)
(define (mark-rest x . rest) (set-car! rest 'changed) rest)
(define nums (list 1 2 3))
(apply mark-rest nums)                                          ;=> (changed 3)
(apply mark-rest 0 nums)                                        ;=> (changed 2 3)
(apply apply mark-rest (list 0 nums))                           ;=> (changed 2 3)
nums                                                            ;=> (1 2 3)
(define spread-args (list 0 nums))
(apply apply list spread-args)                                  ;=> (0 1 2 3)
spread-args                                                     ;=> (0 (1 2 3))
(define pair-list (list 1 2))
(define get-both (apply (lambda (a b) (lambda () (list a b))) pair-list))
(set-car! (cdr pair-list) 99)
(get-both)                                                      ;=> (1 2)
(let ((l (list 1 2 3))) (eq? (cdr (apply list l)) (cdr l)))     ;=> #f
(let ((l (list 1 2 3))) (eq? (cdr (apply list 0 l)) l))         ;=> #f
;; through values, call-with-values, receive and a stored values object
(call-with-values (lambda () (apply values nums)) (lambda (a b c) (set! b 'x) (list a b c)))
;=> (1 x 3)
(receive (a . r) (apply values nums) (set-car! r 'y) r)         ;=> (y 3)
nums                                                            ;=> (1 2 3)
(define stored (apply values nums))
(call-with-values (lambda () stored) (lambda r (set-car! r 'z) r))  ;=> (z 2 3)
(call-with-values (lambda () stored) list)                      ;=> (1 2 3)
(define stored2 (values 4 5 6))
(call-with-values (lambda () stored2) (lambda (a b c) (set! a 0) (list a b c)))  ;=> (0 5 6)
(call-with-values (lambda () stored2) list)                     ;=> (4 5 6)
(apply (lambda (x . r) r) '(1 2 3))                             ;=> (2 3)
(apply + 1 2 '(3 4))                                            ;=> 10
(apply cons '(1 2 3))                                           ;error: apply: Wrong number of args to #[primitive-procedure cons]
(apply list 1 2 '(3 . 4))                                       ;error: apply: Wrong number of args to #[primitive-procedure list]
