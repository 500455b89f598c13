;; Bytevectors: construction, access, copies, strings, the #u8( syntax.

;; --- reader syntax and printed form ---
#u8(1 2 255)                        ;=> #u8(1 2 255)
#u8()                               ;=> #u8()
#U8( 0 #| c |# 16 )                 ;=> #u8(0 16)
'(#u8(7) . #u8(8))                  ;=> (#u8(7) . #u8(8))
(bytevector? #u8(1))                ;=> #t
#u8(1 256)                          ;error: bytevector: Argument out of range 256
#u8(1 a)                            ;error: bytevector: Wrong type in arg2 a
#u8(1 . 2)                          ;error: bytevector: Wrong type in arg1 (see errobj)
#u9(1)                              ;error: unknown # object #\u

;; --- construction and predicates ---
(list (bytevector) (bytevector 1 2 3) (make-bytevector 3 7) (make-bytevector 2))  ;=> (#u8() #u8(1 2 3) #u8(7 7 7) #u8(0 0))
(map bytevector? (list #u8() (bytevector) "ab" #(1) '(1)))  ;=> (#t #t #f #f #f)
(list (equal? #u8(1 2) (bytevector 1 2)) (equal? #u8(1 2) #u8(1 3)) (eqv? #u8() #u8()) (equal? #u8(1) #(1)))  ;=> (#t #f #f #f)
(bytevector 1 -1)                   ;error: bytevector: Argument out of range -1
(bytevector 1 2 3 4 5 6 'x)         ;error: bytevector: Wrong type in arg7 x
(make-bytevector -1)                ;error: make-bytevector: Argument out of range -1
(make-bytevector 'a)                ;error: make-bytevector: Wrong type in arg1 a
(make-bytevector 2 256)             ;error: make-bytevector: Argument out of range 256
(make-bytevector 2 #\a)             ;error: make-bytevector: Wrong type in arg2 #\a
(bytevector-length (make-bytevector 1000000))  ;=> 1000000
(make-bytevector 268435457)         ;error: make-bytevector: Could not allocate 268435457

;; --- length, ref and set ---
(define b (bytevector 5 6 7))
(list (bytevector-length b) (bytevector-u8-ref b 0) (bytevector-u8-ref b 2))  ;=> (3 5 7)
(bytevector-u8-ref b 3)             ;error: bytevector-u8-ref: Argument out of range 3
(bytevector-u8-ref b -1)            ;error: bytevector-u8-ref: Argument out of range -1
(bytevector-u8-ref b 'k)            ;error: bytevector-u8-ref: Wrong type in arg2 k
(bytevector-u8-ref "abc" 0)         ;error: bytevector-u8-ref: Wrong type in arg1 (see errobj)
(bytevector-length '(1))            ;error: bytevector-length: Wrong type in arg1 (see errobj)
(list (bytevector-u8-set! b 1 255) b)  ;=> (#[unspecified] #u8(5 255 7))
(bytevector-u8-set! b 1 256)        ;error: bytevector-u8-set!: Argument out of range 256
(bytevector-u8-set! b 3 0)          ;error: bytevector-u8-set!: Argument out of range 3
(bytevector-u8-set! b 0 'x)         ;error: bytevector-u8-set!: Wrong type in arg3 x
b                                   ;=> #u8(5 255 7)

;; --- copies ---
(define c (bytevector 1 2 3 4 5))
(list (bytevector-copy c) (bytevector-copy c 2) (bytevector-copy c 1 3) (bytevector-copy c 5))  ;=> (#u8(1 2 3 4 5) #u8(3 4 5) #u8(2 3) #u8())
(eq? (bytevector-copy c) c)         ;=> #f
(bytevector-copy c 3 2)             ;error: bytevector-copy: Argument out of range 2
(bytevector-copy c 6)               ;error: bytevector-copy: Argument out of range 6
(bytevector-copy c 'a)              ;error: bytevector-copy: Wrong type in arg2 a
(bytevector-copy c 0 1 2)           ;error: bytevector-copy: Wrong number of args to (#u8(1 2 3 4 5) 0 1 2)
(bytevector-copy)                   ;error: bytevector-copy: Wrong number of args to ()
(let ((t (make-bytevector 4 0))) (bytevector-copy! t 1 #u8(7 8 9)) t)  ;=> #u8(0 7 8 9)
(let ((t (make-bytevector 4 0))) (bytevector-copy! t 0 #u8(7 8 9) 1) t)  ;=> #u8(8 9 0 0)
(let ((t (make-bytevector 4 0))) (bytevector-copy! t 4 #u8(7 8 9) 1 1) t)  ;=> #u8(0 0 0 0)
;; overlapping ranges copy as if through a buffer, in both directions
(let ((t (bytevector 1 2 3 4 5))) (bytevector-copy! t 1 t 0 4) t)  ;=> #u8(1 1 2 3 4)
(let ((t (bytevector 1 2 3 4 5))) (bytevector-copy! t 0 t 1) t)    ;=> #u8(2 3 4 5 5)
(define t2 (bytevector 0 0))
(bytevector-copy! t2 1 #u8(1 2))    ;error: bytevector-copy!: Argument out of range 1
(bytevector-copy! t2 3 #u8())       ;error: bytevector-copy!: Argument out of range 3
(bytevector-copy! t2 0 "ab")        ;error: bytevector-copy!: Wrong type in arg3 (see errobj)
(bytevector-copy! t2 0 #u8(1 2) 'x) ;error: bytevector-copy!: Wrong type in arg4 x
(bytevector-copy! t2 0 #u8(1 2) 0 3)  ;error: bytevector-copy!: Argument out of range 3
t2                                  ;=> #u8(0 0)
(list (bytevector-append) (bytevector-append #u8(1) #u8() #u8(2 3)))  ;=> (#u8() #u8(1 2 3))
(bytevector-append #u8(1) 2)        ;error: bytevector-append: Wrong type in arg2 2

;; --- strings ---
(list (utf8->string #u8(104 105)) (utf8->string #u8(97 98 99) 1) (utf8->string #u8(97 98 99) 0 1) (utf8->string #u8()))  ;=> ("hi" "bc" "a" "")
(list (string->utf8 "abc") (string->utf8 "abc" 2) (string->utf8 "abc" 1 2) (string->utf8 ""))  ;=> (#u8(97 98 99) #u8(99) #u8(98) #u8())
;; the bytes of a string go across unchanged, UTF-8 included
(string->utf8 (string (integer->char 233)))  ;=> #u8(233)
(utf8->string (bytevector 195 169))     ;=> "é"
(utf8->string "abc")                ;error: utf8->string: Wrong type in arg1 (see errobj)
(string->utf8 'abc)                 ;error: string->utf8: Wrong type in arg1 abc
(string->utf8 "abc" 4)              ;error: string->utf8: Argument out of range 4
(utf8->string #u8(1 2) 1 0)         ;error: utf8->string: Argument out of range 0

;; --- storage ---
;; bytevectors built among collections keep their bytes
(define (build n acc) (if (= n 0) acc (build (- n 1) (cons (make-bytevector 100 (remainder n 256)) acc))))
(define many (build 2000 '()))
(gc)
(list (length many) (bytevector-u8-ref (car many) 99) (bytevector-u8-ref (list-ref many 1999) 0))  ;=> (2000 1 208)
