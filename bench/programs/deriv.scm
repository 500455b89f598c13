;; deriv: symbolic differentiation followed by an algebraic simplifier
;; that folds constants and drops neutral terms.
(define iterations 20)

(define (deriv e x)
  (cond ((number? e) 0)
        ((symbol? e) (if (eq? e x) 1 0))
        ((eq? (car e) '+) (cons '+ (map (lambda (a) (deriv a x)) (cdr e))))
        ((eq? (car e) '-) (cons '- (map (lambda (a) (deriv a x)) (cdr e))))
        ((eq? (car e) '*)
         (let ((u (car (cdr e))) (v (car (cdr (cdr e)))))
           (list '+ (list '* (deriv u x) v) (list '* u (deriv v x)))))
        ((eq? (car e) 'expt)
         (let ((u (car (cdr e))) (n (car (cdr (cdr e)))))
           (list '* n (list '* (list 'expt u (- n 1)) (deriv u x)))))
        (else (list 'unknown e))))

(define (simplify e)
  (if (pair? e)
      (simplify-op (car e) (map simplify (cdr e)))
      e))

(define (simplify-op op args)
  (cond ((eq? op '+) (simplify-sum (remove-value 0 args)))
        ((eq? op '*)
         (cond ((memv 0 args) 0)
               (else (simplify-product (remove-value 1 args)))))
        ((and (eq? op 'expt) (eqv? (car (cdr args)) 1)) (car args))
        ((and (eq? op 'expt) (eqv? (car (cdr args)) 0)) 1)
        ((and (eq? op '-) (null? (cdr args))) (list '- (car args)))
        ((and (eq? op '-) (eqv? (car (cdr args)) 0)) (car args))
        (else (cons op args))))

(define (simplify-sum args)
  (let ((k (fold-numbers + 0 args)) (rest (drop-numbers args)))
    (let ((terms (if (= k 0) rest (cons k rest))))
      (cond ((null? terms) 0)
            ((null? (cdr terms)) (car terms))
            (else (cons '+ terms))))))

(define (simplify-product args)
  (let ((k (fold-numbers * 1 args)) (rest (drop-numbers args)))
    (let ((factors (if (= k 1) rest (cons k rest))))
      (cond ((null? factors) 1)
            ((null? (cdr factors)) (car factors))
            (else (cons '* factors))))))

(define (fold-numbers op init l)
  (cond ((null? l) init)
        ((number? (car l)) (fold-numbers op (op init (car l)) (cdr l)))
        (else (fold-numbers op init (cdr l)))))

(define (drop-numbers l)
  (cond ((null? l) '())
        ((number? (car l)) (drop-numbers (cdr l)))
        (else (cons (car l) (drop-numbers (cdr l))))))

(define (remove-value v l)
  (cond ((null? l) '())
        ((eqv? (car l) v) (remove-value v (cdr l)))
        (else (cons (car l) (remove-value v (cdr l))))))

(define expression
  '(+ (* 3 (expt x 4)) (* a (* x x)) (* (+ x 1) (- x 2)) (* 5 (* x y))
      (- (expt x 3) (* 2 x)) (* (* x x) (* x (+ y 7))) b 12))

(define (size e)
  (if (pair? e) (+ (size (car e)) (size (cdr e))) 1))

(define (run)
  (let loop ((i 0) (e expression) (total 0))
    (if (= i 3)
        (+ total (size e))
        (let ((d (simplify (deriv e 'x))))
          (loop (+ i 1) d (+ total (size d)))))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
