;; The R7RS number procedures: exactness, classes, squares, the floor and
;; truncate divisions, numerator and denominator, n-ary - and /, atan of
;; two arguments, boolean=? and symbol=?.

(define (vals thunk) (call-with-values thunk list))
(define inf (exp 1000))
(define nan (sqrt -1))

;; --- exact, inexact, exact-integer? ---
(list (exact 2.0) (exact -7.0) (exact 0.0) (exact 5) (exact 536870911.0))     ;=> (2 -7 0 5 536870911)
(list (inexact 3) (inexact -0.5) (exact-integer? 5) (exact-integer? 5.0) (exact-integer? 'a))
;=> (+3.0 -500.0e-3 #t #f #f)
(inexact (make-rectangular 1.0 2.0))  ;=> +1.0+2.0i
;; no exact fractions: a fraction has no exact counterpart; past the range is an overflow
(exact 2.5)                         ;error: exact: Argument out of range +2.5
(exact nan)                         ;error: exact: Argument out of range #.#
(exact 536870912.0)                 ;error: exact: numerical overflow +536.870912e6
(exact inf)                         ;error: exact: numerical overflow +#.#
(exact (make-rectangular 1.0 2.0))  ;error: exact: Wrong type in arg1 (see errobj)
(exact 'a)                          ;error: exact: Wrong type in arg1 a
(inexact "1")                       ;error: inexact: Wrong type in arg1 (see errobj)

;; --- nan?, infinite?, finite? ---
(list (nan? nan) (nan? 1) (nan? 1.5) (nan? (make-rectangular 1.0 2.0)))      ;=> (#t #f #f #f)
(list (infinite? inf) (infinite? (- inf)) (infinite? 1) (infinite? nan))     ;=> (#t #t #f #f)
(list (finite? 1) (finite? 1.5) (finite? inf) (finite? nan))                 ;=> (#t #t #f #f)
(nan? 'a)                           ;error: nan?: Wrong type in arg1 a
(finite? "x")                       ;error: finite?: Wrong type in arg1 (see errobj)

;; --- square, exact-integer-sqrt ---
(list (square 5) (square -3) (square 1.5) (square 23170))                    ;=> (25 9 +2.25 536848900)
(square 23171)                      ;error: square: numerical overflow -536846583
(square 'a)                         ;error: square: Wrong type in arg1 a
(list (vals (lambda () (exact-integer-sqrt 0))) (vals (lambda () (exact-integer-sqrt 17))) (vals (lambda () (exact-integer-sqrt 16))))
;=> ((0 0) (4 1) (4 0))
(vals (lambda () (exact-integer-sqrt 536870911)))                            ;=> (23170 22011)
(exact-integer-sqrt -1)             ;error: exact-integer-sqrt: Argument out of range -1
(exact-integer-sqrt 4.0)            ;error: exact-integer-sqrt: Wrong type in arg1 (see errobj)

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

;; --- - and / with more arguments ---
(list (- 10 1 2 3) (- 5) (- 5.5 1 0.5) (- 1 2.5 -0.5))                       ;=> (4 -5 +4.0 -1.0)
(list (/ 120 2 3 4) (/ 1 2 4) (/ 12 2 0.5))                                  ;=> (5 +125.0e-3 +12.0)
(apply - '(10 1 2))                 ;=> 7
;; folded from the left: each step has the checks of two arguments
(- 1 2 'a)                          ;error: -: Wrong type in arg2 a
(- 'a 1 2)                          ;error: -: Wrong type in arg1 a
(- -536870912 0 1)                  ;error: -: numerical overflow 536870911
(/ 1 2 0)                           ;error: arithmetic error
(/ 'a 1 2)                          ;error: /: Wrong type in arg1 a
(-)
;error: Wrong number of args to #[primitive-procedure -]
;.. ; in top level environment.
(apply / '())                       ;error: Wrong number of args to #[primitive-procedure /]

;; --- atan ---
(list (atan 1 1) (atan 1) (atan 0 -1) (atan -1.0 0))                          ;=> (+785.3981633974483e-3 +785.3981633974483e-3 +3.141592653589793 -1.5707963267948966)
(atan 'a)                           ;error: atan: Wrong type in arg1 a
(atan 1 'b)                         ;error: atan: Wrong type in arg2 b
(atan 1 (make-rectangular 1.0 2.0)) ;error: atan: Wrong type in arg2 (see errobj)
(atan 1 2 3)                        ;error: Wrong number of args to #[primitive-procedure atan]

;; --- the comparisons keep the first argument's mode ---
(list (< 1 2 3) (< 1 3 2) (= 2 2 2) (>= 3 3 1) (< 1.0 2.0 3.0))              ;=> (#t #f #t #t #t)
(< 1 2 3.0)                         ;error: <: Wrong type in arg2 (see errobj)
(= 1.0 1.0 1)                       ;error: =: Wrong type in arg2 1
(< 1 0 'a)                          ;=> #f

;; --- boolean=?, symbol=? ---
(list (boolean=? #t #t) (boolean=? #f #f #f) (boolean=? #t #f) (boolean=? #t #t #f))  ;=> (#t #t #f #f)
(list (symbol=? 'a 'a) (symbol=? 'a 'a 'a) (symbol=? 'a 'b) (symbol=? 'if 'if 'if))  ;=> (#t #t #f #t)
(boolean=? 1 #t)                    ;error: boolean=?: Wrong type in arg1 1
(boolean=? #t #t 'x)                ;error: boolean=?: Wrong type in arg2 x
(symbol=? 'a "a")                   ;error: symbol=?: Wrong type in arg2 (see errobj)
;; the first difference ends the call, as in the number comparisons
(symbol=? 'a 'b 5)                  ;=> #f
(boolean=? #t)                      ;error: Wrong number of args to #[primitive-procedure boolean=?]
