;; Exact integers: the 30-bit range and its overflow reports, the argument
;; checks of the generic procedures, integer division, gcd and lcm.

;; --- the range ---
536870911                           ;=> 536870911
-536870912                          ;=> -536870912
(+ 536870911 1)                     ;error: +: numerical overflow -536870912
(+ 536870911 1 -1)                  ;error: +: numerical overflow -536870912
(+ -536870912 -1)                   ;error: +: numerical overflow 536870911
(- -536870912)                      ;error: -: numerical overflow -536870912
(- 5 -536870912)                    ;error: -: numerical overflow -536870907
(abs -536870912)                    ;error: abs: numerical overflow -536870912
(* 65536 8192)                      ;error: *: numerical overflow -536870912
(* 65536 -8192)                     ;=> -536870912
(* 100000 100000)                   ;error: *: numerical overflow 336323584
(* 0 'a)                            ;error: *: Wrong type in arg2 a
(* -1 -536870912)                   ;error: *: numerical overflow -536870912

;; --- + and * fold from the left ---
(+)                                 ;=> 0
(*)                                 ;=> 1
(+ 5)                               ;=> 5
(* 5)                               ;=> 5
(+ 1 2 3 4)                         ;=> 10
(* 2 3 4)                           ;=> 24
(- 7)                               ;=> -7
(- 7 10)                            ;=> -3
(+ 'a)                              ;error: +: Wrong type in arg1 a
(* 'a 1)                            ;error: *: Wrong type in arg1 a
(+ 1 'a)                            ;error: +: Wrong type in arg2 a
(+ 1 2 'a)                          ;error: +: Wrong type in arg2 a
(+ 'a 'b)                           ;error: +: Wrong type in arg1 a
(- 'a)                              ;error: -: Wrong type in arg1 a
(- 1 "x")                           ;error: -: Wrong type in arg2 (see errobj)
(- 'a 1)                            ;error: -: Wrong type in arg1 a
(- "x" 'b)                          ;error: -: Wrong type in arg2 b

;; --- division ---
(/ 6 3)                             ;=> 2
(/ 6 -3)                            ;=> -2
(/ 8 2)                             ;=> 4
(/ 7 2)                             ;=> +3.5
(/ 1)                               ;=> +1.0
(/ 2)                               ;=> +500.0e-3
(= (/ -536870912 -1) 536870912.0)  ;=> #t
(/ -536870912 -1)                   ;=> +536.870912e6
(/ 5 0)                             ;error: arithmetic error
(/ 0 0)                             ;error: arithmetic error
(/ 0)                               ;error: arithmetic error
(/ 'a)                              ;error: /: Wrong type in arg1 a
(/ 1 'a)                            ;error: /: Wrong type in arg2 a
(/ 'a 1)                            ;error: /: Wrong type in arg1 a

;; --- quotient, remainder, modulo: signs ---
(list (quotient 13 4) (remainder 13 4) (modulo 13 4))       ;=> (3 1 1)
(list (quotient -13 4) (remainder -13 4) (modulo -13 4))    ;=> (-3 -1 3)
(list (quotient 13 -4) (remainder 13 -4) (modulo 13 -4))    ;=> (-3 1 -3)
(list (quotient -13 -4) (remainder -13 -4) (modulo -13 -4)) ;=> (3 -1 -1)
(list (modulo 12 4) (modulo -12 4) (remainder -12 5))       ;=> (0 0 -2)
(quotient 7 0)                      ;error: quotient: numerical overflow 0
(remainder 7 0)                     ;error: remainder: numerical overflow 0
(modulo 7 0)                        ;error: modulo: numerical overflow 0
(quotient -536870912 -1)            ;error: quotient: numerical overflow -536870912
(remainder -536870912 -1)           ;=> 0
(quotient 7.0 2)                    ;error: quotient: Wrong type in arg1 (see errobj)
(modulo 7 'a)                       ;error: modulo: Wrong type in arg2 a
(remainder 'a 0)                    ;error: remainder: Wrong type in arg1 a

;; --- gcd ---
(gcd)                               ;=> 0
(gcd -4)                            ;=> 4
(gcd 0 0)                           ;=> 0
(gcd -12 18)                        ;=> 6
(gcd 12 -18 8)                      ;=> 2
(gcd 0 7)                           ;=> 7
(gcd 48 36)                         ;=> 12
(gcd 536870911 536870910)           ;=> 1
(gcd 268435456 -536870912)          ;=> 268435456
(gcd -536870912 -536870912)         ;error: gcd: numerical overflow -536870912
(gcd -536870912 0)                  ;error: gcd: numerical overflow -536870912
(gcd 'a)                            ;error: gcd: Wrong type in arg1 a
(gcd 4 1.0)                         ;error: gcd: Wrong type in arg2 (see errobj)

;; --- lcm ---
(lcm)                               ;=> 1
(lcm -4)                            ;=> 4
(lcm 0 5)                           ;=> 0
(lcm 4 6)                           ;=> 12
(lcm -4 6)                          ;=> 12
(lcm 2 3 4)                         ;=> 12
(lcm 65536 65537)                   ;error: lcm: numerical overflow 65536
(lcm 536870911 2)                   ;error: lcm: numerical overflow -2
(lcm -536870912 0)                  ;=> 0
(lcm -536870912 -536870912)         ;error: lcm: numerical overflow -536870912
(lcm -536870912 4)                  ;error: lcm: numerical overflow -536870912
(lcm 268435456 -2)                  ;=> 268435456
(lcm 'a 2)                          ;error: lcm: Wrong type in arg1 a
(lcm 2 'a)                          ;error: lcm: Wrong type in arg2 a

;; --- comparisons: the first argument decides the mode ---
(= 2 2 2)                           ;=> #t
(= 1 2 'a)                          ;=> #f
(< 1 3 2)                           ;=> #f
(<= 1 1 2)                          ;=> #t
(< 1 2 3)                           ;=> #t
(> 3 2 1)                           ;=> #t
(>= 3 3 4)                          ;=> #f
(> -536870912 536870911)            ;=> #f
(< -1 0)                            ;=> #t
(= 1 1.0)                           ;error: =: Wrong type in arg2 (see errobj)
(< 1 2.0)                           ;error: <: Wrong type in arg2 (see errobj)
(< 1 2 'a)                          ;error: <: Wrong type in arg2 a
(< 'a 1)                            ;error: <: Wrong type in arg1 a

;; --- the comparisons keep the first argument's mode ---
(list (< 1 2 3) (< 1 3 2) (= 2 2 2) (>= 3 3 1) (< 1.0 2.0 3.0))              ;=> (#t #f #t #t #t)
(< 1 2 3.0)                         ;error: <: Wrong type in arg2 (see errobj)
(= 1.0 1.0 1)                       ;error: =: Wrong type in arg2 1
(< 1 0 'a)                          ;=> #f

;; --- max and min ---
(max 1 3 2)                         ;=> 3
(min 4 -1 2)                        ;=> -1
(max 7)                             ;=> 7
(max -536870912 536870911)          ;=> 536870911
(max)                               ;error: max: Wrong type in arg1
(min 'a)                            ;error: min: Wrong type in arg1 a
(max 1 'a)                          ;error: max: Wrong type in arg2 a
(max 'a 1)                          ;error: max: Wrong type in arg1 a
(max 'a 'b)                         ;error: max: Wrong type in arg2 b

;; --- predicates and one-argument procedures ---
(exact? 'a)                         ;=> #f
(exact? 1)                          ;=> #t
(exact? 1.0)                        ;=> #f
(odd? -3)                           ;=> #t
(even? 0)                           ;=> #t
(list (odd? 4) (even? -7) (odd? 536870911) (even? -536870912)) ;=> (#f #f #t #t)
(odd? 1.0)                          ;error: odd?: Wrong type in arg1 (see errobj)
(abs -7)                            ;=> 7
(abs 7)                             ;=> 7
(abs -1.5)                          ;error: abs: Wrong type in arg1 (see errobj)
(list (zero? 0) (zero? 1) (positive? 1) (positive? 0) (negative? -1) (negative? 0))
;=> (#t #f #t #f #t #f)
(zero? 'a)                          ;error: zero?: Wrong type in arg1 a
(negative? "x")                     ;error: negative?: Wrong type in arg1 (see errobj)

;; --- square ---
(list (square 5) (square -3) (square 1.5) (square 23170))                    ;=> (25 9 +2.25 536848900)
(square 23171)                      ;error: square: numerical overflow -536846583
(square 'a)                         ;error: square: Wrong type in arg1 a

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

;; --- fixnum arithmetic allocates nothing, a flonum takes one cell ---
(verbose 1)
(+ 536870000 911)                   ;~ gc) 0 cons work
(* 3 4 (- 7 2) (quotient 9 2) (modulo -7 2) (gcd 12 18) (lcm 2 3) (max 1 2) (abs -1))
;~ gc) 0 cons work
(< 1 2)                             ;~ gc) 0 cons work
(+ 1.5 1)                           ;~ gc) 1 cons work
(verbose #f)

;; --- 1+ and 1- ---
(list (1+ 5) (1- 5) (1+ -1) (1- 0) (1+ 1.5))  ;=> (6 4 0 -1 +2.5)
(1+ 536870911)                      ;error: 1+: numerical overflow -536870912
(1- 'a)                             ;error: 1-: Wrong type in arg1 a
