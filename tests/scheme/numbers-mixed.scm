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
