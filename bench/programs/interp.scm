;; interp: a small interpreter for a lambda language with closures,
;; environments as association lists, running a recursive fib inside it.
(define iterations 5)

(define (lookup name env)
  (let ((b (assq name env)))
    (if b (cdr b) (car '()))))

(define (bind names values env)
  (if (null? names)
      env
      (cons (cons (car names) (car values))
            (bind (cdr names) (cdr values) env))))

(define (evaluate e env)
  (cond ((symbol? e) (lookup e env))
        ((not (pair? e)) e)
        ((eq? (car e) 'quote) (car (cdr e)))
        ((eq? (car e) 'if)
         (if (evaluate (car (cdr e)) env)
             (evaluate (car (cdr (cdr e))) env)
             (evaluate (car (cdr (cdr (cdr e)))) env)))
        ((eq? (car e) 'lambda)
         (list 'closure (car (cdr e)) (car (cdr (cdr e))) env))
        (else
         (apply-proc (evaluate (car e) env)
                     (map (lambda (a) (evaluate a env)) (cdr e))))))

(define (apply-proc f args)
  (if (procedure? f)
      (apply f args)
      (evaluate (car (cdr (cdr f)))
                (bind (car (cdr f)) args (car (cdr (cdr (cdr f))))))))

(define global-env
  (list (cons '+ +) (cons '- -) (cons '< <)))

(define program
  '((lambda (fib) (fib fib 12))
    (lambda (f n)
      (if (< n 2)
          n
          (+ (f f (- n 1)) (f f (- n 2)))))))

(define (run) (evaluate program global-env))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
