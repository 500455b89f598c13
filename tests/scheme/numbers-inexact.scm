;; Inexact numbers: contagion in arithmetic, complex results that collapse to
;; reals, comparisons that never mix exactness, the type predicates, the
;; complex-number procedures and the conversions.

;; --- mixed arithmetic ---
(* 2 0.5)                           ;=> +1.0
(* 0 1.5)                           ;=> 0.0
(- 10 0.25)                         ;=> +9.75
(- 0.5 -536870912)                  ;=> +536.8709125e6
(+ 1 2 0.5)                         ;=> +3.5
(+ 0.1 0.2)                         ;=> +300.00000000000004e-3
(- 1.5)                             ;=> -1.5
(/ 1 2.0)                           ;=> +500.0e-3
(/ 3.0 2)                           ;=> +1.5
(/ 4.0)                             ;=> +250.0e-3
(* 1.5 'a)                          ;error: *: Wrong type in arg2 a
(+ 1.5 "x")                         ;error: +: Wrong type in arg2 (see errobj)
(- 1.5 'a)                          ;error: -: Wrong type in arg2 a
(/ 1.5 'a)                          ;error: /: Wrong type in arg2 a
(+ 'a 1.5)                          ;error: +: Wrong type in arg1 a

;; --- floating-point faults are arithmetic errors ---
(/ 1.0 0)                           ;error: arithmetic error
(/ 0.0 0.0)                         ;error: arithmetic error
(/ 0.0)                             ;error: arithmetic error
(* 1e300 1e300)                     ;error: arithmetic error
(+ 1e308 1e308)                     ;error: arithmetic error
(define arithmetic-error (lambda () (display "handler ran")))
(/ 1.0 0.0)
;~ handler ran
(define arithmetic-error #f)
(* 1e-300 1e-300)                   ;=> 0.0

;; --- complex arithmetic ---
(define z (make-rectangular 1.0 2.0))
(define w (make-rectangular 3.0 -1.0))
z                                   ;=> +1.0+2.0i
(+ z w)                             ;=> +4.0+1.0i
(- z w)                             ;=> -2.0+3.0i
(* z w)                             ;=> +5.0+5.0i
(/ z w)                             ;=> +100.0e-3+700.0e-3i
(/ 5 w)                             ;=> +1.5+500.0e-3i
(/ z 2)                             ;=> +500.0e-3+1.0i
(* 2 z)                             ;=> +2.0+4.0i
(/ z)                               ;=> +200.0e-3-400.0e-3i
(- z)                               ;=> -1.0-2.0i
(+ z (make-rectangular 1.0 -2.0))   ;=> +2.0
(real? (+ z (make-rectangular 1.0 -2.0))) ;=> #t
(* z z)                             ;=> -3.0+4.0i
(- z z)                             ;=> 0.0

;; --- comparisons in inexact mode ---
(= 1.0 1)                           ;error: =: Wrong type in arg2 1
(= 2.0 2.0 2.0)                     ;=> #t
(= 1.0 z)                           ;=> #f
(= z (make-rectangular 1.0 2.0))    ;=> #t
(= z w 'a)                          ;=> #f
(< 1.0 3.0 2.0)                     ;=> #f
(> 3.0 2.0 1.0)                     ;=> #t
(<= 1.0 1.0 2.5)                    ;=> #t
(>= 2.0 2.0 3.0)                    ;=> #f
(< z 3.0)                           ;error: <: Wrong type in arg1 (see errobj)
(< 1.0 z)                           ;error: <: Wrong type in arg2 (see errobj)
(< 1.0 2)                           ;error: <: Wrong type in arg2 2
(< 1.0 2.0 'a)                      ;error: <: Wrong type in arg2 a
(< 2.0 1.0 'a)                      ;=> #f

;; --- sign tests ---
(zero? z)                           ;=> #f
(zero? 0.0)                         ;=> #t
(zero? -0.0)                        ;=> #t
(positive? 0.5)                     ;=> #t
(negative? -0.5)                    ;=> #t
(positive? z)                       ;error: positive?: Wrong type in arg1 (see errobj)
(negative? z)                       ;error: negative?: Wrong type in arg1 (see errobj)

;; --- max and min with a flonum ---
(max 1 2.0)                         ;=> +2.0
(max 3 2.0)                         ;=> +3.0
(min 1 2.0)                         ;=> +1.0
(max 2.0 1)                         ;=> +2.0
(min 2.0 1)                         ;=> +1.0
(max 1.5 2.5 0.5)                   ;=> +2.5
(max 1 2 3.0 4)                     ;=> +4.0
(max z)                             ;=> +1.0+2.0i
(max z 1.0)                         ;error: max: Wrong type in arg1 (see errobj)
(min 1.0 z)                         ;error: min: Wrong type in arg2 (see errobj)
(max 1.0 'a)                        ;error: max: Wrong type in arg2 a

;; --- type predicates ---
(list (number? 1) (number? 1.5) (number? z) (number? 'a))   ;=> (#t #t #t #f)
(list (complex? z) (real? z) (rational? z) (integer? z))    ;=> (#t #f #f #f)
(list (real? 1) (real? 1.5) (rational? 1.5) (real? "x"))    ;=> (#t #t #t #f)
(list (integer? 2.0) (integer? 2.5) (integer? 7) (integer? 'a)) ;=> (#t #f #t #f)
(list (inexact? 'a) (inexact? 1) (inexact? 1.0) (inexact? z))  ;=> (#f #f #t #t)

;; --- complex-number procedures ---
(real-part 5)                       ;=> 5
(imag-part 5)                       ;=> 0
(real-part 2.5)                     ;=> +2.5
(imag-part 2.5)                     ;=> 0.0
(real-part z)                       ;=> +1.0
(imag-part z)                       ;=> +2.0
(magnitude (make-rectangular 3.0 4.0)) ;=> +5.0
(magnitude -5)                      ;=> 5
(magnitude -2.5)                    ;=> +2.5
(magnitude -536870912)              ;error: magnitude: numerical overflow -536870912
(angle (make-rectangular 0.0 1.0))  ;=> +1.5707963267948966
(angle 3)                           ;=> 0.0
(angle -3)                          ;=> +3.141592653589793
(angle -0.5)                        ;=> +3.141592653589793
(angle 2.0)                         ;=> 0.0
(real-part 'a)                      ;error: real-part: Wrong type in arg1 a
(imag-part "x")                     ;error: imag-part: Wrong type in arg1 (see errobj)
(magnitude 'a)                      ;error: magnitude: Wrong type in arg1 a
(angle 'a)                          ;error: angle: Wrong type in arg1 a
(make-rectangular 1 2)              ;error: make-rectangular: Wrong type in arg1 1
(make-rectangular 1.0 2)            ;error: make-rectangular: Wrong type in arg2 2
(make-rectangular 1.0 0.0)          ;=> +1.0
(make-rectangular z 1.0)            ;error: make-rectangular: Wrong type in arg1 (see errobj)
(make-polar 2.0 0.0)                ;=> +2.0
(make-polar 2.0 1.5707963267948966) ;=> +122.46467991473532e-18+2.0i
(make-polar 2 1.0)                  ;error: make-polar: Wrong type in arg1 2
(make-polar 2.0 'a)                 ;error: make-polar: Wrong type in arg2 a

;; --- exactness conversions ---
(inexact->exact 2.5)                ;=> 3
(inexact->exact -2.5)               ;=> -2
(inexact->exact 0.4)                ;=> 0
(inexact->exact 7)                  ;=> 7
(inexact->exact 536870911.0)        ;=> 536870911
(inexact->exact -536870912.0)       ;=> -536870912
(inexact->exact 1e10)               ;error: inexact->exact: numerical overflow +10.0e9
(inexact->exact 536870911.5)        ;error: inexact->exact: numerical overflow +536.8709115e6
(inexact->exact (sqrt -1))          ;error: inexact->exact: numerical overflow #.#
(inexact->exact z)                  ;error: inexact->exact: Wrong type in arg1 (see errobj)
(inexact->exact 'a)                 ;error: inexact->exact: Wrong type in arg1 a
(exact->inexact 3)                  ;=> +3.0
(exact->inexact 2.5)                ;=> +2.5
(exact->inexact z)                  ;error: exact->inexact: Wrong type in arg1 (see errobj)
(exact->inexact 'a)                 ;error: exact->inexact: Wrong type in arg1 a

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

;; --- eqv? and equal? on flonums use = ---
(eqv? 1.5 1.5)                      ;=> #t
(eqv? 1.5 2.5)                      ;=> #f
(eqv? 0.1 0.1)                      ;=> #t
(eqv? z (make-rectangular 1.0 2.0)) ;=> #t
(eqv? 1 1.0)                        ;=> #f
(equal? (list 0.5 z) (list 0.5 (make-rectangular 1.0 2.0))) ;=> #t
