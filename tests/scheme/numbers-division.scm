;; The floor and truncate divisions, numerator and denominator, and the
;; integer square root.

(define (vals thunk) (call-with-values thunk list))
(define inf (exp 1000))

;; --- floor/ and truncate/ ---
(map (lambda (p) (vals (lambda () (floor/ (car p) (cdr p))))) '((5 . 2) (-5 . 2) (5 . -2) (-5 . -2) (6 . 3)))
;=> ((2 1) (-3 1) (-3 -1) (2 -1) (2 0))
(map (lambda (p) (vals (lambda () (truncate/ (car p) (cdr p))))) '((5 . 2) (-5 . 2) (5 . -2) (-5 . -2)))
;=> ((2 1) (-2 -1) (-2 1) (2 -1))
(list (floor-quotient -7 2) (floor-remainder -7 2) (truncate-quotient -7 2) (truncate-remainder -7 2))
;=> (-4 1 -3 -1)
;; an inexact integer makes the results inexact
(list (vals (lambda () (floor/ -5.0 2))) (truncate-quotient 7 2.0) (floor-remainder 7.0 -2))
;=> ((-3.0 +1.0) +3.0 -1.0)
(list (floor-remainder -536870912 -1) (truncate-remainder -536870912 -1))     ;=> (0 0)
(floor-quotient -536870912 -1)      ;error: floor-quotient: numerical overflow -536870912
(floor/ 5 0)                        ;error: floor/: numerical overflow 0
(truncate-remainder 5 0.0)          ;error: truncate-remainder: numerical overflow 0.0
(floor/ 5.5 2)                      ;error: floor/: Wrong type in arg1 (see errobj)
(truncate/ 5 'a)                    ;error: truncate/: Wrong type in arg2 a
(floor-quotient inf 2)              ;error: floor-quotient: Wrong type in arg1 (see errobj)

;; --- numerator, denominator ---
(list (numerator 6) (denominator 6) (numerator -4) (denominator 0))          ;=> (6 1 -4 1)
(list (numerator 0.5) (denominator 0.5) (numerator -0.75) (denominator -0.75) (numerator 3.0) (denominator 3.0))
;=> (+1.0 +2.0 -3.0 +4.0 +3.0 +1.0)
(list (numerator 0.0) (denominator 0.0) (denominator 0.1))                   ;=> (0.0 +1.0 +36.02879701896397e15)
(numerator 'a)                      ;error: numerator: Wrong type in arg1 a
(denominator inf)                   ;error: denominator: Argument out of range +#.#
(denominator (make-rectangular 1.0 2.0))  ;error: denominator: Wrong type in arg1 (see errobj)

;; --- exact-integer-sqrt ---
(list (vals (lambda () (exact-integer-sqrt 0))) (vals (lambda () (exact-integer-sqrt 17))) (vals (lambda () (exact-integer-sqrt 16))))
;=> ((0 0) (4 1) (4 0))
(vals (lambda () (exact-integer-sqrt 536870911)))                            ;=> (23170 22011)
(exact-integer-sqrt -1)             ;error: exact-integer-sqrt: Argument out of range -1
(exact-integer-sqrt 4.0)            ;error: exact-integer-sqrt: Wrong type in arg1 (see errobj)
