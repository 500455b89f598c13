;; Number syntax: the written forms of integers in any radix and of flonums
;; in engineering notation, number->string, string->number, and numbers as
;; the reader sees them.

;; --- number->string ---
(number->string 255 16)             ;=> "ff"
(number->string -255 16)            ;=> "-ff"
(number->string 10 2)               ;=> "1010"
(number->string 35 36)              ;=> "z"
(number->string 0)                  ;=> "0"
(number->string -536870912 2)       ;=> "-100000000000000000000000000000"
(number->string 1.5)                ;=> "+1.5"
(number->string 1.5 2)              ;=> "+1.5"
(number->string 0.5 16)             ;=> "+500.0e-3"
(number->string 1.5 99)             ;=> "+1.5"
(number->string 0.0)                ;=> "0.0"
(number->string -0.0)               ;=> "0.0"
(number->string (make-rectangular 1.0 -2.0)) ;=> "+1.0-2.0i"
(number->string 5 1)                ;error: number->string: Wrong type in arg2 1
(number->string 5 37)               ;error: number->string: Wrong type in arg2 37
(number->string 5 'a)               ;error: number->string: Wrong type in arg2 a
(number->string 'a 'b)              ;error: number->string: Wrong type in arg2 b
(number->string 'a)                 ;error: number->string: Wrong type in arg1 a

;; --- the flonum writer ---
'(1.5 -2.5 2.0 100.0 1000.0 65536.0 1e10)
;=> (+1.5 -2.5 +2.0 +100.0 +1.0e3 +65.536e3 +10.0e9)
'(0.5 0.1 0.001 123.456 0.0 -0.0)
;=> (+500.0e-3 +100.0e-3 +1.0e-3 +123.456 0.0 0.0)
'(1.9999999999999998 16777217.0 1e300 6.02e23)
;=> (+1.9999999999999998 +16.777217e6 +1.0e300 +602.0e21)
(make-rectangular 0.0 2.0)          ;=> 0.0+2.0i

;; --- written numbers read back as the same double ---
'(536870912.0 0.1 1e23 5e-324 9007199254740993.0 2.2250738585072011e-308)
;=> (+536.870912e6 +100.0e-3 +100.0e21 +5.0e-324 +9.007199254740992e15 +22.25073858507201e-309)
(let loop ((x 1.0) (n 0) (ok #t))            ; 1/3, 1/9, ... down to the smallest doubles
  (if (= n 700) ok
      (loop (/ x 3.0) (+ n 1) (and ok (= x (string->number (number->string x)))))))   ;=> #t
(let loop ((x 1.0) (n 0) (ok #t))            ; powers of 7 up to the largest
  (if (= n 360) ok
      (loop (* x 7.0) (+ n 1) (and ok (= x (string->number (number->string x)))))))   ;=> #t
(= 123456789.123456789 (string->number "123456789.123456789"))  ;=> #t
(string->number "0.30000000000000000000000000000000000000000000000001") ;=> +300.0e-3
;; a tie goes to even, and a nonzero digit far past the tie still breaks it
(string->number (string-append "9007199254740993." (make-string 900 #\0))) ;=> +9.007199254740992e15
(string->number (string-append "9007199254740993." (make-string 900 #\0) "1")) ;=> +9.007199254740994e15

;; --- string->number ---
(string->number "ff" 16)            ;=> 255
(string->number "FF" 16)            ;=> 255
(string->number "ff")               ;=> #f
(string->number "12" 8)             ;=> 10
(string->number "19" 8)             ;=> #f
(string->number "536870911")        ;=> 536870911
(exact? (string->number "-536870912"))  ;=> #t
(inexact? (string->number "536870912")) ;=> #t
(string->number "#e536870912")      ;=> #f
(string->number "1000000000" 16)    ;=> #f
(string->number "#d12" 16)          ;=> 12
(list (string->number "10" 100) (string->number "10" 0) (string->number "10" -2)) ;=> (100 #f #f)
(string->number "1.5" 16)           ;=> #f
(list (string->number "") (string->number "-") (string->number "+")) ;=> (#f #f #f)
(list (string->number "1+2") (string->number "1+2e3") (string->number "2i")) ;=> (#f #f #f)
(list (string->number ".") (string->number "1.5.5") (string->number "1/0")) ;=> (#f #f #f)
(list (string->number "#e1.5") (string->number "#x1.5") (string->number "1+2+3i")) ;=> (#f #f #f)
(list (string->number "+.") (string->number "e5") (string->number "i")) ;=> (#f #f #f)
(string->number "1/32768")          ;=> +30.517578125e-6
(= (string->number "1/32768") (/ 1.0 32768)) ;=> #t
(string->number "1e-400")           ;=> 0.0
(string->number "1e400")            ;error: arithmetic error
(string->number 'a)                 ;error: string->number: Wrong type in arg1 a
(string->number "1" 'a)             ;error: string->number: Wrong type in arg2 a
(string->number 'a 'b)              ;error: string->number: Wrong type in arg2 b

;; --- numbers in source text ---
'(12 +12 -12 #xff #x-ff #b101 #o17 #e#x10 #XFF)
;=> (12 12 -12 255 -255 5 15 16 255)
'(1.5 .5 -.5 1e3 1E3 1d2 1s2 1e-3 1e 1# 1#.5)
;=> (+1.5 +500.0e-3 -500.0e-3 +1.0e3 +1.0e3 +100.0 +100.0 +1.0e-3 +1.0 +10.0 +10.5)
'(#i5 #i#x10 1/2 -3/4)              ;=> (+5.0 +10.0 +500.0e-3 -750.0e-3)
1/3                                 ;=> +333.3333333333333e-3
'(+i -i 1+i 1-2.5i +2i 12i)
;=> (0.0+1.0i 0.0-1.0i +1.0+1.0i +1.0-2.5i 0.0+2.0i 0.0+12.0i)
'(+ - ... 1+ 2i 1in -e)             ;=> (+ - ... 1+ 2i 1in -e)
(symbol? '1+)                       ;=> #t
(list (= +500.0e-3 0.5) (= +1.0-2.0i (make-rectangular 1.0 -2.0))) ;=> (#t #t)
(= -1.0e3 -1000.0)                  ;=> #t
1e400                               ;error: arithmetic error
(+ 1 1)                             ;=> 2

;; --- number->string with a number of places ---
;; a third argument: the digits after the point, in fixed notation, radix 10
(list (number->string 3.14159 10 2) (number->string 2 10 3) (number->string -0.049 10 2) (number->string 2.5 10 0))
;=> ("3.14" "2.000" "-0.05" "3.")
(number->string 1.5 16 2)           ;error: number->string: Wrong type in arg2 16
(number->string 1.5 10 'a)          ;error: number->string: Wrong type in arg3 a
(number->string 1.5 10 -1)          ;error: number->string: Argument out of range -1
(number->string "x" 10 2)           ;error: number->string: Wrong type in arg1 (see errobj)
(number->string 1 10 2 3)           ;~ Wrong number of args to #[primitive-procedure number->string]
