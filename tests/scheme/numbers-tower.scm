;; Exact integers of any size and exact fractions in R7RS mode: the
;; boundaries of the fixnums, normalised results, fractions, conversions
;; between exact and inexact, the text of exact numbers in every radix,
;; and refusals of results too large to make.
(import (scheme base) (scheme inexact))      ;=> #[unspecified]

;; --- most-positive-fixnum and most-negative-fixnum, one past them ---
(+ most-positive-fixnum 1)                   ;=> 536870912
(- most-negative-fixnum 1)                   ;=> -536870913
(+ 536870911 1 -1)                           ;=> 536870911
(- most-negative-fixnum)                     ;=> 536870912
(abs most-negative-fixnum)                   ;=> 536870912
(magnitude most-negative-fixnum)             ;=> 536870912
(* -1 most-negative-fixnum)                  ;=> 536870912
(* most-positive-fixnum most-positive-fixnum) ;=> 288230375077969921
(* 65536 8192)                               ;=> 536870912
(quotient most-negative-fixnum -1)           ;=> 536870912
(gcd most-negative-fixnum 0)                 ;=> 536870912
(lcm 65536 65537)                            ;=> 4295032832
(expt 2 29)                                  ;=> 536870912
(square 536870912)                           ;=> 288230376151711744
(max (+ most-positive-fixnum 1) 0)           ;=> 536870912
(min (- most-negative-fixnum 1) 0)           ;=> -536870913
(< most-positive-fixnum (+ most-positive-fixnum 1) (+ most-positive-fixnum 2)) ;=> #t
(> (- most-negative-fixnum 1) most-negative-fixnum)                        ;=> #f
(= (+ most-positive-fixnum 1) 536870912 (* 2 268435456))                   ;=> #t
(list (zero? (- (expt 2 70) (expt 2 70))) (positive? (expt 2 70)) (negative? (- (expt 2 70)))) ;=> (#t #t #t)
(list (odd? (+ (expt 2 70) 1)) (even? (expt 2 70)) (exact? (expt 2 70)) (integer? (expt 2 70))) ;=> (#t #t #t #t)
(list (exact-integer? (expt 2 70)) (rational? (expt 2 70)) (number? 1/2) (integer? 1/2)) ;=> (#t #t #t #f)

;; --- results back in the fixnum range are fixnums again ---
(eq? (- (+ most-positive-fixnum 1) 1) most-positive-fixnum)   ;=> #t
(eq? (+ (- most-negative-fixnum 1) 1) most-negative-fixnum)   ;=> #t
(eq? (quotient (expt 2 40) (expt 2 20)) 1048576)              ;=> #t
(eq? (* 2/3 3/2) 1)                                           ;=> #t
(eq? (- (expt 2 100) (expt 2 100)) 0)                         ;=> #t
(eq? (exact 1e9) 1000000000)                                  ;=> #f
(eqv? (exact 1e9) 1000000000)                                 ;=> #t
(exact-integer? (+ 1/3 2/3))                                  ;=> #t
(case (* (expt 2 40) 1024) ((1125899906842624) 'big) (else 'no)) ;=> big
(case (/ 2 4) ((1/2) 'half) (else 'no))                       ;=> half
(equal? (list (expt 2 80) 1/3) (list (* (expt 2 40) (expt 2 40)) (/ 2 6))) ;=> #t
(eqv? (expt 2 80) (expt 2 80))                                ;=> #t
(eqv? (expt 2 80) (- (expt 2 80)))                            ;=> #f
(eqv? 1/2 0.5)                                                ;=> #f
(define t (make-hash-table equal?))
(hash-table-set! t (expt 2 80) 'x)
(hash-table-set! t 2/3 'y)
(list (hash-table-ref/default t (* (expt 2 40) (expt 2 40)) #f) (hash-table-ref/default t (/ 4 6) #f)) ;=> (x y)
(define tv (make-hash-table eqv?))
(hash-table-set! tv (- (expt 10 30)) 'z)
(hash-table-ref/default tv (- 0 (expt 10 30)) #f)            ;=> z

;; --- factorials and big arithmetic ---
(define (fact n) (if (= n 0) 1 (* n (fact (- n 1)))))
(fact 20)                                    ;=> 2432902008176640000
(fact 25)                                    ;=> 15511210043330985984000000
(- (fact 25))                                ;=> -15511210043330985984000000
(quotient (fact 25) (fact 23))               ;=> 600
(exact-integer-sqrt (expt 2 60))
;=> 1073741824
;.. 0
(call-with-values (lambda () (exact-integer-sqrt (+ (expt 10 40) 5))) list) ;=> (100000000000000000000 5)
(exact-integer-sqrt (- (expt 2 70)))         ;error: exact-integer-sqrt: Argument out of range -1180591620717411303424

;; --- division of big and negative integers ---
(define b (expt 2 100))
(list (quotient b 7) (remainder b 7) (modulo b 7))
;=> (181092942889747057356671886482 2 2)
(list (quotient (- b) 7) (remainder (- b) 7) (modulo (- b) 7))
;=> (-181092942889747057356671886482 -2 5)
(list (quotient b -7) (remainder b -7) (modulo b -7))
;=> (-181092942889747057356671886482 2 -5)
(call-with-values (lambda () (floor/ (- b) 7)) list)    ;=> (-181092942889747057356671886483 5)
(call-with-values (lambda () (truncate/ (- b) 7)) list) ;=> (-181092942889747057356671886482 -2)
(map (lambda (n d) (call-with-values (lambda () (floor/ n d)) list)) '(5 -5 5 -5) '(2 2 -2 -2))
;=> ((2 1) (-3 1) (-3 -1) (2 -1))
(map (lambda (n d) (call-with-values (lambda () (truncate/ n d)) list)) '(5 -5 5 -5) '(2 2 -2 -2))
;=> ((2 1) (-2 -1) (-2 1) (2 -1))
(list (floor-quotient (- b) b) (floor-remainder 7 (- b)) (truncate-remainder (- 1 b) b)) ;=> (-1 -1267650600228229401496703205369 -1267650600228229401496703205375)
(quotient b 0)                               ;error: quotient: numerical overflow 0
(modulo 5 (- b b))                           ;error: modulo: numerical overflow 0
(gcd (expt 2 100) (expt 6 50))               ;=> 1125899906842624
(gcd (- (expt 2 40)) (expt 2 35) 0)          ;=> 34359738368
(lcm (expt 2 40) (- (expt 3 20)))            ;=> 3833759992447475122176

;; --- fractions are normalised ---
(/ 6 4)                                      ;=> 3/2
(/ 6 -4)                                     ;=> -3/2
(/ -6 -4)                                    ;=> 3/2
-6/4                                         ;=> -3/2
(/ 1 3)                                      ;=> 1/3
(/ 1 (expt 2 70))                            ;=> 1/1180591620717411303424
(+ 1/3 1/6)                                  ;=> 1/2
(- 1/2 1/3)                                  ;=> 1/6
(* 1/3 3)                                    ;=> 1
(/ 1/3 -2/3)                                 ;=> -1/2
(/ 4)                                        ;=> 1/4
(/ 0 5)                                      ;=> 0
(/ 5 0)                                      ;error: /: numerical overflow 0
(/ 1/2 0)                                    ;error: /: numerical overflow 0
(list (numerator 6/4) (denominator 6/4) (numerator -3/2) (denominator -3/2) (denominator 5) (numerator (expt 2 70)))
;=> (3 2 -3 2 1 1180591620717411303424)
(list (floor -7/2) (ceiling -7/2) (truncate -7/2) (round -7/2) (round 7/2) (round 5/2) (round -5/2))
;=> (-4 -3 -3 -4 4 2 -2)
(list (floor 5) (round (expt 2 70)) (abs -7/2) (max 1/3 1/4) (min 1/3 1/4)) ;=> (5 1180591620717411303424 7/2 1/3 1/4)
(list (< 1/3 1/2 2/3) (= 1/2 2/4) (> -1/3 -1/2))                         ;=> (#t #t #t)

;; --- exact and inexact ---
(exact 0.5)                                  ;=> 1/2
(exact -0.75)                                ;=> -3/4
(exact 0.1)                                  ;=> 3602879701896397/36028797018963968
(exact 1e20)                                 ;=> 100000000000000000000
(exact 2.0)                                  ;=> 2
(inexact->exact 2.5)                         ;=> 5/2
(exact (/ 1. 0.))                            ;~ exact: Argument out of range
(list (= (inexact 1/3) 0.3333333333333333) (= (inexact (exact 0.1)) 0.1) (= (exact->inexact 2/3) 0.6666666666666666)) ;=> (#t #t #t)
(exact (inexact 1/3))                        ;=> 6004799503160661/18014398509481984
(= (inexact (expt 2 100)) 1.2676506002282294e30) ;=> #t
(= (inexact (+ (expt 2 53) 1)) 9007199254740992.0) ;=> #t
(= (inexact (+ (expt 2 53) 3)) 9007199254740996.0) ;=> #t
(= (inexact (/ (+ (expt 2 54) 1) 2)) 9007199254740992.0) ;=> #t
(infinite? (inexact (expt 10 400)))          ;=> #t
(= (inexact (/ 1 (expt 10 400))) 0.0)        ;=> #t
(= (inexact (/ (expt 10 400) (+ (expt 10 399) 1))) 10.0) ;=> #t
(exact (inexact (expt 2 80)))                ;=> 1208925819614629174706176
(= 9007199254740992.0 9007199254740993)      ;=> #f
(< 9007199254740992.0 9007199254740993)      ;=> #t
(= 1/3 0.3333333333333333)                   ;=> #f
(< 1/3 0.3333333333333333)                   ;=> #f
(= 1/2 0.5)                                  ;=> #t
(< (expt 10 400) (/ 1. 0.))                  ;=> #t
(< (- (expt 10 400)) -1e300)                 ;=> #t
(= (+ (expt 2 100) 1.0) 1.2676506002282294e30) ;=> #t
(= (* 1/2 3.0) 1.5)                          ;=> #t
(inexact? (max 1/2 0.25))                    ;=> #t
(list (finite? (expt 10 400)) (nan? 1/2) (infinite? (- (expt 10 400)))) ;=> (#t #f #f)

;; --- rationalize (R7RS's examples and the sign) ---
(rationalize (exact .3) 1/10)                ;=> 1/3
(= (rationalize .3 1/10) (inexact 1/3))      ;=> #t
(inexact? (rationalize .3 1/10))             ;=> #t
(rationalize -3/10 1/10)                     ;=> -1/3
(rationalize 1/4 1/12)                       ;=> 1/3
(rationalize 3/10 0)                         ;=> 3/10
(rationalize 5 1/2)                          ;=> 5
(rationalize 1/2 1)                          ;=> 0
(rationalize 'a 1)                           ;error: rationalize: Wrong type in arg1 a

;; --- powers, roots, logarithms ---
(expt 2 100)                                 ;=> 1267650600228229401496703205376
(expt -3 41)                                 ;=> -36472996377170786403
(expt 1/2 10)                                ;=> 1/1024
(expt 2 -10)                                 ;=> 1/1024
(expt -2/3 -3)                               ;=> -27/8
(expt 0 0)                                   ;=> 1
(expt 0 -1)                                  ;error: expt: numerical overflow 0
(expt 1 (expt 10 30))                        ;=> 1
(expt -1 (+ (expt 10 30) 1))                 ;=> -1
(expt 0 (expt 10 30))                        ;=> 0
(list (sqrt 16) (sqrt (expt 10 40)) (sqrt 9/4) (exact? (sqrt 2)))  ;=> (4 100000000000000000000 3/2 #f)
(= (sqrt -4) (make-rectangular 0 2))         ;=> #t
(= (sqrt (+ (expt 10 400) 1)) 1e200)         ;=> #t
(< 921.03 (log (expt 10 400)) 921.04)        ;=> #t
(list (log (expt 2 100) 2) (log 1/8 2) (log 100 10))  ;=> (100.0 -3.0 2.0)
(= (exp 0) 1.0)                              ;=> #t
(= (atan 1 1) (atan 1.0 1.0))                ;=> #t

;; --- the text of exact numbers in every radix ---
(number->string (expt 2 100) 16)             ;=> "10000000000000000000000000"
(number->string (expt 2 100) 8)              ;=> "2000000000000000000000000000000000"
(number->string (expt 2 70) 2)               ;=> "10000000000000000000000000000000000000000000000000000000000000000000000"
(number->string (- 1 (expt 2 80)) 16)        ;=> "-ffffffffffffffffffff"
(number->string -255/256 16)                 ;=> "-ff/100"
(number->string 1/3 2)                       ;=> "1/11"
(number->string (expt 10 25))                ;=> "10000000000000000000000000"
(number->string (expt 2 70) 1)               ;error: number->string: Wrong type in arg2 1
#x10000000000000000000000000                 ;=> 1267650600228229401496703205376
#o2000000000000000000000000000000000         ;=> 1267650600228229401496703205376
#b10000000000000000000000000000000000000000000000000000000000000000000000 ;=> 1180591620717411303424
#x-FFFFFFFFFFFFFFFFFFFF                      ;=> -1208925819614629174706175
#xff/100                                     ;=> 255/256
(string->number "123456789012345678901234567890") ;=> 123456789012345678901234567890
(string->number "-ff/100" 16)                ;=> -255/256
(string->number "12345678901234567890" 8)    ;=> #f
(string->number "1/0")                       ;=> #f
(string->number "6/-4")                      ;=> #f
(string->number "1/2/3")                     ;=> #f
#e1.5                                        ;=> 3/2
#e-0.125                                     ;=> -1/8
#e1e25                                       ;=> 10000000000000000000000000
#e1.2e-3                                     ;=> 3/2500
#e#x10                                       ;=> 16
(= #i1/3 (inexact 1/3))                      ;=> #t
(= #i#x10 16)                                ;=> #t
(inexact? #i123456789012345678901234567890)  ;=> #t
(string->number "#e1.5.5")                   ;=> #f
;; format's integer directives take the same text
(format #f "~x|~o|~b" (expt 2 70) (expt 2 33) (- (expt 2 31)))  ;=> "400000000000000000|100000000000|-10000000000000000000000000000000"
(format #f "~25d|~@d|~@d|~@d" (expt 2 70) (expt 2 70) 1/3 -1/2)  ;=> "   1180591620717411303424|+1180591620717411303424|+1/3|-1/2"
(format #f "~x" 1/2)                         ;error: format: Wrong type in arg3 (see errobj)

;; --- bitwise operations on big negative numbers: two's complement ---
(bitwise-and (expt 2 100) (- (expt 2 64)))   ;=> 1267650600228229401496703205376
(bitwise-ior (- (expt 2 100)) 12345)         ;=> -1267650600228229401496703193031
(bitwise-xor (- (expt 2 100)) -1)            ;=> 1267650600228229401496703205375
(bitwise-and (- (expt 2 70)) (- (expt 2 70) 1)) ;=> 0
(eq? (bitwise-and (expt 2 100) 255) 0)       ;=> #t
(bitwise-not (expt 2 100))                   ;=> -1267650600228229401496703205377
(arithmetic-shift (- (expt 2 100)) -98)      ;=> -4
(arithmetic-shift -100000000000000000000000000000000 -100) ;=> -79
(list (arithmetic-shift -1 100) (ash (expt 2 100) (- (expt 2 70)))) ;=> (-1267650600228229401496703205376 0)
(list (bit-count (expt 2 100)) (bit-count (- (expt 2 100))) (bit-count (- -1 (expt 2 100)))) ;=> (1 100 1)
(list (integer-length (expt 2 100)) (integer-length (- (expt 2 100))) (first-set-bit (- (expt 2 100)))) ;=> (101 100 100)
(list (bit-set? 100 (expt 2 100)) (bit-set? 99 (expt 2 100)) (bit-set? (expt 2 80) -1) (bit-set? 200 (- (expt 2 100)))) ;=> (#t #f #t #t)
(any-bit-set? (expt 2 100) (- (expt 2 100)))  ;=> #t

;; --- results too large to make are refused, and the loop goes on ---
(expt 3 (expt 10 10))                        ;~ expt: Could not allocate
(arithmetic-shift 1 (expt 2 40))             ;~ arithmetic-shift: Could not allocate
(* (expt 2 (expt 2 20)) 0)                   ;=> 0
(+ 1 2)                                      ;=> 3

;; --- a dead bignum's limbs and a dead fraction's count in the collector's figure ---
(define big (expt 2 64000))
(define frac (/ 1 (expt 3 40000)))
(gc)
(set! big #f)
(set! frac #f)
(verbose 3)
(gc)
;~ 15960 malloc
(verbose 0)
