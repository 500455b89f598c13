;; Transcendental and rounding functions: always inexact results from the
;; one-argument functions, exp and log on complex numbers, expt by exact
;; squaring or through the library, and the library's own diagnostics.

;; --- rounding ---
(list (floor 5) (floor -3.5) (ceiling 3.2) (ceiling -3.2))  ;=> (+5.0 -4.0 +4.0 -3.0)
(list (truncate -3.7) (truncate 3.7) (truncate -0.5))       ;=> (-3.0 +3.0 0.0)
(list (round 3.5) (round -3.5) (round 2.5) (round -2.5))    ;=> (+4.0 -3.0 +3.0 -2.0)
(list (round 0.4) (round 7))                                ;=> (0.0 +7.0)
;; decided on the exact fraction, not on x + 0.5
(list (round 0.49999999999999994) (round -0.5000000000000001) (round 4503599627370497.0)) ;=> (0.0 -1.0 +4.503599627370497e15)
(floor 'a)                          ;error: floor: Wrong type in arg1 a
(round "x")                         ;error: round: Wrong type in arg1 (see errobj)
(truncate (make-rectangular 1.0 1.0)) ;error: truncate: Wrong type in arg1 (see errobj)

;; --- the real functions ---
(sqrt 4)                            ;=> +2.0
(sqrt 2.25)                         ;=> +1.5
(sqrt 2)                            ;=> +1.4142135623730951
(list (sin 0) (cos 0) (tan 0))      ;=> (0.0 +1.0 0.0)
(atan 1)                            ;=> +785.3981633974483e-3
(list (asin 1) (acos 1))            ;=> (+1.5707963267948966 0.0)
(sqrt (make-rectangular 1.0 1.0))   ;error: sqrt: Wrong type in arg1 (see errobj)
(sin "a")                           ;error: sin: Wrong type in arg1 (see errobj)
(cos 'a)                            ;error: cos: Wrong type in arg1 a
(sqrt 1 2)                          ;~ Wrong number of args to

;; --- domain errors: a diagnostic line and the library's value ---
(sqrt -1)
;=> sqrt: DOMAIN error
;.. #.#
(asin 2)
;=> asin: DOMAIN error
;.. #.#
(exp 1000)
;=> exp: OVERFLOW error
;.. +#.#
(- (exp 1000))
;=> exp: OVERFLOW error
;.. -#.#
(log 0)
;=> log: SING error
;.. -#.#+3.141592653589793i
(sin (exp 1000))
;=> exp: OVERFLOW error
;.. sin: DOMAIN error
;.. #.#
(exp -1000)                         ;=> 0.0
;; only the function that faults reports: sqrt of -0.0, an infinity or NaN,
;; and floor, ceiling, round and truncate of either, give no line
(sqrt -0.0)                         ;=> 0.0
(sqrt (exp 1000))
;=> exp: OVERFLOW error
;.. +#.#
(sqrt (sqrt -1))
;=> sqrt: DOMAIN error
;.. #.#
(list (floor (exp 1000)) (ceiling (sqrt -1)) (round (sqrt -1)) (truncate (- (exp 1000))))
;=> exp: OVERFLOW error
;.. sqrt: DOMAIN error
;.. sqrt: DOMAIN error
;.. exp: OVERFLOW error
;.. (+#.# #.# #.# -#.#)
(+ (sqrt -4) 1.0)
;=> sqrt: DOMAIN error
;.. #.#
(- (exp 1000) (exp 1000))           ;error: arithmetic error
(* (exp 1000) 2.0)
;=> exp: OVERFLOW error
;.. +#.#
(* 0 (exp 1000))                    ;error: arithmetic error

;; --- exp and log ---
(exp 0)                             ;=> +1.0
(exp 1)                             ;=> +2.718281828459045
(log 1)                             ;=> 0.0
(log 1.0)                           ;=> 0.0
(log -1)                            ;=> 0.0+3.141592653589793i
(log -2.0)                          ;=> +693.1471805599453e-3+3.141592653589793i
(log (make-rectangular 1.0 1.0))    ;=> +346.5735902799727e-3+785.3981633974483e-3i
(exp (make-rectangular 0.0 3.141592653589793)) ;=> -1.0+122.46467991473532e-18i
(exp (log (make-rectangular 3.0 4.0))) ;=> +3.0+3.999999999999999i
(exp 'a)                            ;error: exp: Wrong type in arg1 a
(log "x")                           ;error: log: Wrong type in arg1 (see errobj)
(log 8 2)                           ;=> +3.0
(log -8 2)                          ;=> +3.0+4.532360141827194i
(log 8 'a)                          ;error: log: Wrong type in arg2 a
(log 'a 2)                          ;error: log: Wrong type in arg1 a

;; --- expt with an exact exponent ---
(expt 2 10)                         ;=> 1024
(expt -3 3)                         ;=> -27
(expt 2 28)                         ;=> 268435456
(expt 2 29)                         ;error: expt: numerical overflow -536870912
(expt -2 29)                        ;=> -536870912
(expt 2.0 10)                       ;=> +1.024e3
(expt 2 -2)                         ;=> +250.0e-3
(expt 2 -1)                         ;=> +500.0e-3
(expt 'a 0)                         ;=> 1
(expt 0 0)                          ;=> 1
(expt 1 -536870912)                 ;=> +1.0
(expt (make-rectangular 1.0 2.0) 2) ;=> -3.0+4.0i
(expt 10.0 400)                     ;error: arithmetic error
(expt 0 -1)                         ;error: arithmetic error
(expt 'a 2)                         ;error: expt: Wrong type in arg1 a
(expt 'a 3)                         ;error: expt: Wrong type in arg1 a
(expt 'a -1)                        ;error: expt: Wrong type in arg1 a
(expt 2 'a)                         ;error: expt: Wrong type in arg2 a

;; --- expt with an inexact exponent ---
(expt 4 0.5)                        ;=> +2.0
(expt 2.0 0.5)                      ;=> +1.4142135623730951
(expt 0.0 0.0)                      ;=> +1.0
(expt 4.0 (make-rectangular 0.0 1.0))  ;=> +183.45697474330172e-3+983.0277404112437e-3i
(expt 2 (make-rectangular 1.0 1.0)) ;=> +1.5384778027279442+1.2779225526272695i
(expt -8 (/ 1.0 3))                 ;=> +1.0+1.732050807568877i
(expt (make-rectangular 1.0 2.0) 0.5)  ;=> +1.272019649514069+786.1513777574233e-3i
(expt 0 -1.0)
;=> pow: SING error
;.. +#.#
(expt #\a 1.5)                      ;error: expt: Wrong type in arg1 #\a
(expt "a" 1.5)                      ;error: log: Wrong type in arg1 (see errobj)

;; --- atan ---
(list (atan 1 1) (atan 1) (atan 0 -1) (atan -1.0 0))                          ;=> (+785.3981633974483e-3 +785.3981633974483e-3 +3.141592653589793 -1.5707963267948966)
(atan 'a)                           ;error: atan: Wrong type in arg1 a
(atan 1 'b)                         ;error: atan: Wrong type in arg2 b
(atan 1 (make-rectangular 1.0 2.0)) ;error: atan: Wrong type in arg2 (see errobj)
(atan 1 2 3)                        ;error: Wrong number of args to #[primitive-procedure atan]
