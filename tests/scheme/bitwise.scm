;; modes: dialect r7rs
;; Bitwise operations on exact integers as two's complement bit strings:
;; on fixnums in the dialect, where a result past them is the overflow
;; error, and on integers of any size in R7RS mode.

;; --- and, or, xor, not ---
(list (bitwise-and 12 10) (bitwise-ior 12 10) (bitwise-xor 12 10))   ;=> (8 14 6)
(list (bitwise-and) (bitwise-ior) (bitwise-xor) (bitwise-and 7))    ;=> (-1 0 0 7)
(bitwise-and 11 26 -1)                                               ;=> 10
(list (bitwise-and -8 7) (bitwise-ior -8 3) (bitwise-xor -1 5))      ;=> (0 -5 -6)
(bitwise-and -1 most-negative-fixnum)                                ;=> -536870912
(list (bitwise-not 0) (bitwise-not -1) (bitwise-not 536870911))      ;=> (-1 0 -536870912)
(list (logand 6 3) (logior 6 3) (logxor 6 3) (lognot 5))             ;=> (2 7 5 -6)
(bitwise-and 'a 2)                                                   ;error: bitwise-and: Wrong type in arg1 a
(bitwise-ior 1 'b)                                                   ;error: bitwise-ior: Wrong type in arg2 b
(bitwise-not "x")                                                    ;error: bitwise-not: Wrong type in arg1 (see errobj)
(logxor 1 2.0)                                                       ;error: logxor: Wrong type in arg2 (see errobj)

;; --- shifts ---
(list (arithmetic-shift 8 2) (arithmetic-shift 4 0) (arithmetic-shift 8 -1)) ;=> (32 4 4)
(list (arithmetic-shift -8 -1) (arithmetic-shift -7 -1) (arithmetic-shift -1 -10) (arithmetic-shift 5 -100)) ;=> (-4 -4 -1 0)
(list (ash 1 28) (ash -1 29) (ash -3 1))                             ;=> (268435456 -536870912 -6)
(ash 1 29)                                                           ;error: ash: numerical overflow 1
;r7rs=> 536870912
(arithmetic-shift 5 100)                                             ;error: arithmetic-shift: numerical overflow 5
;r7rs=> 6338253001141147007483516026880
(arithmetic-shift 1 'a)                                              ;error: arithmetic-shift: Wrong type in arg2 a

;; --- counting and testing bits ---
(map bit-count '(0 -1 7 13 -13 30 -30))                              ;=> (0 0 3 3 2 4 4)
(map integer-length '(0 1 -1 7 -7 8 -8))                             ;=> (0 1 0 3 3 4 3)
(map first-set-bit '(1 2 0 40 -28))                                  ;=> (0 1 -1 3 2)
(first-set-bit most-negative-fixnum)                                 ;=> 29
(list (bit-set? 1 1) (bit-set? 0 1) (bit-set? 3 10) (bit-set? 1000000 -1) (bit-set? 2 6) (bit-set? 0 6)) ;=> (#f #t #t #t #t #f)
(bit-set? 1000000 536870911)                                         ;=> #f
(bit-set? -1 5)                                                      ;error: bit-set?: Argument out of range -1
(list (any-bit-set? 3 6) (any-bit-set? 3 12) (any-bits-set? 3 6) (every-bit-set? 4 6) (every-bit-set? 7 6)) ;=> (#t #f #t #t #f)
