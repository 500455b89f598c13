;; call-with-current-continuation: escapes and re-entry.

(call-with-current-continuation (lambda (k) (+ 1 (k 42))))   ;=> 42
(+ 1 (call-with-current-continuation (lambda (k) 2)))        ;=> 3
(call-with-current-continuation 5)  ;error: apply: Wrong type in arg1 5
(call-with-current-continuation (lambda (exit) (for-each (lambda (x) (if (negative? x) (exit x))) '(1 -2 3)) #t))   ;=> -2

;; --- re-entry from a later top-level evaluation ---
(define r #f)
(+ 1 (call-with-current-continuation (lambda (k) (set! r k) 1)))   ;=> 2
(r 10)                              ;=> 11
(r 20)                              ;=> 21

;; --- argument counts ---
(define kk #f)
(call-with-current-continuation (lambda (k) (set! kk k) 0))   ;=> 0
(kk)                                ;~ ERROR: Wrong number of args to #[continuation 
(kk 1 2)                            ;~ ERROR: Wrong number of args to #[continuation 
(apply kk '())                      ;=> #[undefined]

;; --- resumed twice within one evaluation ---
(define count 0)
(define saved #f)
(let ((v (call-with-current-continuation (lambda (k) (set! saved k) 0))))
  (set! count (+ count 1))
  (if (< v 2) (saved (+ v 1)) (list v count)))
;=> (2 3)

;; --- re-entering the loop of map leaves the list map returned as it was ---
(define mk #f)
(define result (map (lambda (x) (call-with-current-continuation (lambda (k) (if (= x 2) (set! mk k)) x))) '(1 2 3)))
result                              ;=> (1 2 3)
(define first-result result)
(if (< (length first-result) 4) (mk 20))
first-result                        ;=> (1 2 3)
result                              ;=> (1 20 3)
(eq? first-result result)           ;=> #f

;; --- a generator by re-entrant continuations ---
(define (make-gen lst)
  (define return #f)
  (define resume #f)
  (lambda ()
    (call-with-current-continuation
      (lambda (r)
        (set! return r)
        (if resume
            (resume #f)
            (begin
              (for-each (lambda (x) (call-with-current-continuation (lambda (k) (set! resume k) (return x)))) lst)
              (return 'done)))))))
(define g (make-gen '(a b c)))
(list (g) (g) (g) (g))              ;=> (a b c done)

(define (counter-gen)
  (define return #f)
  (define resume #f)
  (define (start)
    (let loop ((i 0))
      (call-with-current-continuation (lambda (k) (set! resume k) (return i)))
      (loop (+ i 1))))
  (lambda ()
    (call-with-current-continuation
      (lambda (r) (set! return r) (if resume (resume #f) (start))))))
(define next (counter-gen))
(define (drive n) (let loop ((i 0) (v 0)) (if (= i n) v (loop (+ i 1) (next)))))
(drive 1000000)                     ;=> 999999

;; --- deep captures ---
;; (the sanitizer build may warn of the deep stack a jump leaves)
(define (deep n k) (if (= n 0) (k 'escaped) (+ 1 (deep (- n 1) k))))
(call-with-current-continuation (lambda (k) (deep 100000 k)))   ;~ escaped
(define dk #f)
(define (deep2 n) (if (= n 0) (call-with-current-continuation (lambda (k) (set! dk k) 0)) (+ 1 (deep2 (- n 1)))))
(deep2 100000)                      ;=> 100000
(dk 5)                              ;=> 100005

;; --- after an error ---
(define ek #f)
(+ 100 (call-with-current-continuation (lambda (k) (set! ek k) 1)))   ;=> 101
(car 5)                             ;error: car: Wrong type in arg1 5
(ek 2)                              ;=> 102
