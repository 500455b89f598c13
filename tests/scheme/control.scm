;; Multiple values, dynamic-wind and the continuations that cross winds.

;; --- values ---
(values 1 2 3)
;=> 1
;.. 2
;.. 3
(+ 1 (values 5))                                            ;=> 6
(call-with-values (lambda () (values 1 2)) list)           ;=> (1 2)
(call-with-values (lambda () (values)) list)               ;=> ()
(call-with-values (lambda () 7) list)                      ;=> (7)
(call-with-values (lambda () (values 1 2 3 4)) +)          ;=> 10
(call-with-values values list)                              ;=> ()
(call-with-values (lambda () (values 'a 'b)) (lambda (x . r) (list x r)))   ;=> (a (b))
(call-with-values (lambda () (call-with-current-continuation (lambda (k) (k (values 1 2))))) cons)   ;=> (1 . 2)
(call-with-values (lambda () (call-with-current-continuation (lambda (k) (k (values))))) list)   ;=> ()
(call-with-values (lambda () (values 1 2)) (lambda (a) a))  ;error: apply: Wrong number of args to #[CLOSURE (a) a]
(call-with-values 1 list)                                   ;error: call-with-values: Wrong type in arg1 1
(call-with-values list 2)                                   ;error: call-with-values: Wrong type in arg2 2

;; --- dynamic-wind ---
(define out '())
(define (note x) (set! out (cons x out)))
(define (take) (let ((r (reverse out))) (set! out '()) r))
(dynamic-wind (lambda () (note 'in)) (lambda () (note 'body) 5) (lambda () (note 'out)))   ;=> 5
(take)                                                      ;=> (in body out)
(call-with-values (lambda () (dynamic-wind (lambda () #f) (lambda () (values 1 2)) (lambda () #f))) list)   ;=> (1 2)
(dynamic-wind 1 (lambda () 2) (lambda () 3))                ;error: dynamic-wind: Wrong type in arg1 1
(dynamic-wind (lambda () 1) 2 (lambda () 3))                ;error: dynamic-wind: Wrong type in arg2 2
(dynamic-wind (lambda () 1) (lambda () 2) 3)                ;error: dynamic-wind: Wrong type in arg3 3
(take)                                                      ;=> ()

;; --- escaping out of nested winds runs the afters innermost first ---
(call-with-current-continuation
  (lambda (k)
    (dynamic-wind
      (lambda () (note 'in1))
      (lambda () (dynamic-wind (lambda () (note 'in2)) (lambda () (k 'esc)) (lambda () (note 'out2))))
      (lambda () (note 'out1)))))                           ;=> esc
(take)                                                      ;=> (in1 in2 out2 out1)
;; an escape that stays inside the outer wind leaves only the inner one
(dynamic-wind
  (lambda () (note 'in1))
  (lambda ()
    (call-with-current-continuation
      (lambda (k) (dynamic-wind (lambda () (note 'in2)) (lambda () (k 'esc)) (lambda () (note 'out2))))))
  (lambda () (note 'out1)))                                 ;=> esc
(take)                                                      ;=> (in1 in2 out2 out1)

;; --- re-entry: a generator that leaves and re-enters its wind ten times ---
(define (make-gen)
  (define return #f)
  (define resume #f)
  (define (gen)
    (call-with-current-continuation
      (lambda (r)
        (set! return r)
        (if resume
            (resume #f)
            (dynamic-wind
              (lambda () (note 'before))
              (lambda ()
                (do ((i 1 (+ i 1))) ((> i 10))
                  (call-with-current-continuation
                    (lambda (k) (set! resume k) (return i))))
                (return 'done))
              (lambda () (note 'after)))))))
  gen)
(define g (make-gen))
(define got (do ((v (g) (g)) (acc '() (cons v acc))) ((eq? v 'done) (reverse acc))))
got                                                         ;=> (1 2 3 4 5 6 7 8 9 10)
(take)
;=> (before after before after before after before after before after before after before after before after before after before after before after)

;; --- winds entered from a continuation saved inside them ---
(define k2 #f)
(define n 0)
(begin
  (dynamic-wind
    (lambda () (note 'in))
    (lambda () (call-with-current-continuation (lambda (k) (set! k2 k))) (note n))
    (lambda () (note 'out)))
  (set! n (+ n 1))
  (if (< n 3) (k2 #f))
  (take))                                                   ;=> (in 0 out in 1 out in 2 out)

;; --- an error and abort leave every wind, running its after ---
(dynamic-wind (lambda () (note 'in)) (lambda () (car 1)) (lambda () (note 'out)))   ;error: car: Wrong type in arg1 1
(take)                                                      ;=> (in out)
(dynamic-wind (lambda () (note 'a))
              (lambda () (dynamic-wind (lambda () (note 'b)) (lambda () (abort)) (lambda () (note 'c))))
              (lambda () (note 'd)))
(take)                                                      ;=> (a b c d)
;; an after that fails is not run a second time
(dynamic-wind (lambda () #f) (lambda () (car 1)) (lambda () (note 'x) (car 2)))   ;error: car: Wrong type in arg1 2
(take)                                                      ;=> (x)
