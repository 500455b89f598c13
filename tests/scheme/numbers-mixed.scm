;; modes: dialect r7rs
;; The same inputs in both modes: the dialect keeps exact and inexact
;; numbers apart, traps floating-point faults and refuses what leaves the
;; fixnums; R7RS mode mixes them, gives IEEE infinities and NaN, and has
;; exact integers of any size and exact fractions.

;; --- comparisons and arithmetic across exactness ---
(< 1.5 100)                      ;error: <: Wrong type in arg2 100
;r7rs=> #t
(= 1 1.0)                        ;error: =: Wrong type in arg2 (see errobj)
;r7rs=> #t
(< 1 2.5 3)                      ;error: <: Wrong type in arg2 (see errobj)
;r7rs=> #t
(>= 3 3.0 2)                     ;error: >=: Wrong type in arg2 (see errobj)
;r7rs=> #t
(= 1 2 'a)                       ;=> #f
(< 1 2.0 'a)                     ;error: <: Wrong type in arg2 (see errobj)
;r7rs-error: <: Wrong type in arg2 a
(max 1 2.0)                      ;=> +2.0
;r7rs~ 2.0
(min 1 2.0)                      ;=> +1.0
;r7rs~ 1.0
(exact? (max 3 2.0))             ;=> #f
(+ 1 2 0.5)                      ;=> +3.5
;r7rs~ 3.5

;; --- procedures on inexact integers ---
(abs -1.5)                       ;error: abs: Wrong type in arg1 (see errobj)
;r7rs~ 1.5
(list (odd? 3.0) (even? 4.0))    ;error: odd?: Wrong type in arg1 (see errobj)
;r7rs=> (#t #t)
(quotient 7.0 2)                 ;error: quotient: Wrong type in arg1 (see errobj)
;r7rs~ 3.0
(remainder -7.0 2)               ;error: remainder: Wrong type in arg1 (see errobj)
;r7rs~ -1.0
(modulo -7 2.0)                  ;error: modulo: Wrong type in arg2 (see errobj)
;r7rs~ 1.0
(= (gcd 4.0 6) 2)                ;error: gcd: Wrong type in arg1 (see errobj)
;r7rs=> #t
(= (lcm 4 6.0) 12)               ;error: lcm: Wrong type in arg2 (see errobj)
;r7rs=> #t
(odd? 2.5)                       ;error: odd?: Wrong type in arg1 (see errobj)
(quotient 7 1.5)                 ;error: quotient: Wrong type in arg2 (see errobj)
(exact-integer? 2.0)             ;=> #f
(exact 2.0)                      ;=> 2
(exact 1e10)                     ;error: exact: numerical overflow +10.0e9
;r7rs=> 10000000000
(exact 2.5)                      ;error: exact: Argument out of range +2.5
;r7rs=> 5/2
(inexact->exact 2.5)             ;=> 3
;r7rs=> 5/2
(floor 5)                        ;=> +5.0
;r7rs=> 5
(round 2.5)                      ;=> +3.0
;r7rs~ 2.0
(round -3.5)                     ;=> -3.0
;r7rs~ -4.0
(sqrt 16)                        ;=> +4.0
;r7rs=> 4

;; --- floating-point faults ---
(nan? (/ 0. 0.))                 ;error: arithmetic error
;r7rs=> #t
(infinite? (/ 1. 0.))            ;error: arithmetic error
;r7rs=> #t
(negative? (/ -1 0.))            ;error: arithmetic error
;r7rs=> #t
(finite? (* 1e200 1e200))        ;error: arithmetic error
;r7rs=> #f
(list (= (/ 0. 0.) (/ 0. 0.)) (< 1 (/ 0. 0.)) (> 1 (/ 0. 0.)))  ;error: arithmetic error
;r7rs=> (#f #f #f)
(infinite? (- (* 1e300 1e300) 1)) ;error: arithmetic error
;r7rs=> #t
(list (infinite? 1e400) (negative? -1e400))  ;error: arithmetic error
;r7rs=> (#t #t)
(infinite? (exp 1000))
;=> exp: OVERFLOW error
;.. #t
;r7rs=> #t
(real? (log 0))                  ;~ log: SING error
;r7rs=> #t
(negative? (log 0))              ;~ log: SING error
;r7rs=> #t
(real? (/ 1. 0.))                ;error: arithmetic error
;r7rs=> #t
(list (integer? (/ 1. 0.)) (rational? (/ 1. 0.)))  ;error: arithmetic error
;r7rs=> (#f #f)

;; --- exact results past the fixnums, and fractions ---
(+ 536870911 1)                  ;error: +: numerical overflow -536870912
;r7rs=> 536870912
(- -536870912)                   ;error: -: numerical overflow -536870912
;r7rs=> 536870912
(* 100000 100000)                ;error: *: numerical overflow 336323584
;r7rs=> 10000000000
(expt 2 29)                      ;error: expt: numerical overflow -536870912
;r7rs=> 536870912
(lcm 65536 65537)                ;error: lcm: numerical overflow 65536
;r7rs=> 4295032832
(/ 7 2)                          ;=> +3.5
;r7rs=> 7/2
(/ 5 0)                          ;error: arithmetic error
;r7rs-error: /: numerical overflow 0
(expt 2 -1)                      ;=> +500.0e-3
;r7rs=> 1/2
(exact? 1/2)                     ;=> #f
;r7rs=> #t
536870912                        ;=> +536.870912e6
;r7rs=> 536870912
(string->number "#e536870912")   ;=> #f
;r7rs=> 536870912
(= (exact->inexact 1/3) (/ 1. 3)) ;=> #t
(round 7/2)                      ;=> +4.0
;r7rs=> 4

;; --- decoded + - * and comparisons on reals (each procedure runs decoded
;; from its second call on) ---
(define (add a b) (+ a b))
(define (sub a b) (- a b))
(define (mul a b) (* a b))
(define (lt a b) (< a b))
(define (eq a b) (= a b))
(define (ge? a b) (if (>= a b) 'yes 'no))
(define (by-half a) (* a 0.5))
(define (thrice f a b) (list (f a b) (f a b) (f a b)))
(list (by-half 3) (by-half 1.5) (by-half -1e-300))  ;=> (+1.5 +750.0e-3 -500.0e-303)
;r7rs=> (1.5 0.75 -5.0e-301)
(thrice add 1.5 2)               ;=> (+3.5 +3.5 +3.5)
;r7rs=> (3.5 3.5 3.5)
(thrice sub 1 0.25)              ;=> (+750.0e-3 +750.0e-3 +750.0e-3)
;r7rs=> (0.75 0.75 0.75)
(thrice mul -1.0 0.0)            ;=> (0.0 0.0 0.0)
;r7rs=> (-0.0 -0.0 -0.0)
(thrice add 0.1 0.2)             ;=> (+300.00000000000004e-3 +300.00000000000004e-3 +300.00000000000004e-3)
;r7rs=> (0.30000000000000004 0.30000000000000004 0.30000000000000004)
(thrice mul 16777217.0 1.0)      ;=> (+16.777217e6 +16.777217e6 +16.777217e6)
;r7rs=> (16777217.0 16777217.0 16777217.0)
(thrice mul 23170 23170)         ;=> (536848900 536848900 536848900)
(thrice mul 100000 100000)       ;error: *: numerical overflow 336323584
;r7rs=> (10000000000 10000000000 10000000000)
(thrice mul -536870912 -1)       ;error: *: numerical overflow -536870912
;r7rs=> (536870912 536870912 536870912)
(thrice lt 1.5 2.5)              ;=> (#t #t #t)
(thrice eq 0.0 (- 0.0))          ;=> (#t #t #t)
(list (ge? 2.5 2.5) (ge? 2.0 2.5) (ge? 3.0 2.5))  ;=> (yes no yes)
(thrice lt 1.5 2)                ;error: <: Wrong type in arg2 2
;r7rs=> (#t #t #t)
(thrice eq 1 1.0)                ;error: =: Wrong type in arg2 (see errobj)
;r7rs=> (#t #t #t)
(thrice mul (make-rectangular 1.0 2.0) 2.0)  ;=> (+2.0+4.0i +2.0+4.0i +2.0+4.0i)
;r7rs=> (2.0+4.0i 2.0+4.0i 2.0+4.0i)
(thrice eq (make-rectangular 1.0 2.0) 1.0)   ;=> (#f #f #f)
(thrice add 1.5 'a)              ;error: +: Wrong type in arg2 a
(thrice mul 'a 1.5)              ;error: *: Wrong type in arg1 a
(thrice lt 'a 1.5)               ;error: <: Wrong type in arg1 a
(thrice mul 1e300 1e300)         ;error: arithmetic error
;r7rs=> (+inf.0 +inf.0 +inf.0)
(thrice sub -1e308 1e308)        ;error: arithmetic error
;r7rs=> (-inf.0 -inf.0 -inf.0)
(thrice mul 1e-300 1e-300)       ;=> (0.0 0.0 0.0)
;; infinities and NaN as operands: only a result that a fault makes is an error
(define inf (exp 1000))
(define nan (if (real? (sqrt -1.0)) (sqrt -1.0) (- inf inf)))
(thrice add inf 1)               ;=> (+#.# +#.# +#.#)
;r7rs=> (+inf.0 +inf.0 +inf.0)
(thrice mul inf -2.0)            ;=> (-#.# -#.# -#.#)
;r7rs=> (-inf.0 -inf.0 -inf.0)
(thrice sub inf inf)             ;error: arithmetic error
;r7rs=> (+nan.0 +nan.0 +nan.0)
(thrice mul 0 inf)               ;error: arithmetic error
;r7rs=> (+nan.0 +nan.0 +nan.0)
(thrice mul 0.0 inf)             ;error: arithmetic error
;r7rs=> (+nan.0 +nan.0 +nan.0)
(thrice add nan 1.0)             ;=> (#.# #.# #.#)
;r7rs=> (+nan.0 +nan.0 +nan.0)
(thrice mul nan inf)             ;=> (#.# #.# #.#)
;r7rs=> (+nan.0 +nan.0 +nan.0)
(list (lt nan 1.0) (lt 1.0 nan) (eq nan nan) (ge? nan nan))  ;=> (#f #f #f no)
(thrice lt (- inf) inf)          ;=> (#t #t #t)

;; --- complex arithmetic: a fault in any of its operations, the final
;; parts finite or not ---
(/ 1.0 (make-rectangular 1e300 1e300))  ;error: arithmetic error
;r7rs=> 0.0
(magnitude (make-rectangular 1e300 1e300))  ;error: arithmetic error
;r7rs=> +inf.0
(thrice mul (make-rectangular 1e200 1.0) (make-rectangular 1e200 1.0))  ;error: arithmetic error
;r7rs=> (+inf.0+2.0e200i +inf.0+2.0e200i +inf.0+2.0e200i)
(/ (make-rectangular 1.0 1.0) (make-rectangular 1e-300 1e-300))  ;error: arithmetic error
;r7rs=> +inf.0+nan.0i
(thrice add (make-rectangular 1e308 1.0) (make-rectangular 1e308 1.0))  ;error: arithmetic error
;r7rs=> (+inf.0+2.0i +inf.0+2.0i +inf.0+2.0i)
(thrice mul (make-rectangular inf 1.0) 0.5)  ;=> (+#.#+500.0e-3i +#.#+500.0e-3i +#.#+500.0e-3i)
;r7rs=> (+inf.0+0.5i +inf.0+0.5i +inf.0+0.5i)
(thrice mul (make-rectangular inf 1.0) 0.0)  ;error: arithmetic error
;r7rs=> (+nan.0 +nan.0 +nan.0)
(make-polar 1e308 0.5)           ;=> +87.75825618903727e306+47.9425538604203e306i
;r7rs=> 8.775825618903727e307+4.79425538604203e307i
