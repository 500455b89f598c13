;; modes: dialect r7rs
;; The reader: R7RS mode's case, strings and |symbols|, and the syntax read
;; in both modes (#true, #;, character names, #\xHH, infinities, labels).

;; --- #true and #false ---
'(#true #false #TRUE #False #t #f)           ;=> (#t #f #t #f #t #f)
'(#tx #fx)                                   ;=> (#t x #f x)
'(#trux)                                     ;error: #trux: unknown # object
'(#fa)                                       ;error: #fa: unknown # object

;; --- datum comments ---
'(1 #;2 3)                                   ;=> (1 3)
'(1 #;2)                                     ;=> (1)
'(1 #;(a (b)) #;#;x y 4)                     ;=> (1 4)
'(1 #;2 . 3)                                 ;=> (1 . 3)
'(1 . #;2 3)                                 ;=> (1 . 3)
'(1 .
  #;
  2 3)                                       ;=> (1 . 3)
'#(1 #;2 3)                                  ;=> #(1 3)
(+ 1 #;(car '()) 2)                          ;=> 3
#;5 6                                        ;=> 6

;; --- character names and #\xHH ---
(map char->integer (list #\alarm #\backspace #\delete #\escape #\null #\return #\tab #\newline #\space))
;=> (7 8 127 27 0 13 9 10 32)
(map char->integer (list #\nul #\del #\esc #\bel #\nl #\Alarm #\SPACE))  ;=> (0 127 27 7 10 7 32)
(map char->integer (list #\x41 #\x7f #\X20 #\xff #\x0 #\x #\X))  ;=> (65 127 32 255 0 120 88)
#\x100                                       ;error: x100: unknown # object: #\
#\x4g                                        ;error: x4g: unknown # object: #\

;; --- infinities and NaN ---
(list (infinite? +inf.0) (infinite? -inf.0) (nan? +nan.0) (nan? -nan.0) (> +inf.0 1e308) (< -inf.0 -1e308))
;=> (#t #t #t #t #t #t)
(map nan? (list +NaN.0 (string->number "-nan.0") (string->number "+nan.0")))  ;=> (#t #t #t)
(list (infinite? (imag-part +inf.0i)) (infinite? (real-part -inf.0+inf.0i)) (infinite? (imag-part 1-inf.0i)))
;=> (#t #t #t)
(map symbol? '(inf.0 +inf.x +inf.00 nan.0 +nan))  ;=> (#t #t #t #t #t)

;; --- datum labels ---
(let ((x '#0=(a b . #0#))) (eq? x (cddr x)))  ;=> #t
(let ((x '#0=(a #1=(b) #1# . #0#))) (list (eq? x (cdddr x)) (eq? (cadr x) (caddr x))))  ;=> (#t #t)
(let ((v '#5=#(1 #5#))) (eq? v (vector-ref v 1)))  ;=> #t
(let ((x '#12=(#12# . #12#))) (and (eq? x (car x)) (eq? x (cdr x))))  ;=> #t
'(#1=(1 2) #1# #2=x #2#)                     ;=> ((1 2) (1 2) x x)
(let ((x '(#1=(1) #1#))) (eq? (car x) (cadr x)))  ;=> #t
(let ((x '(#1=(p) #1=(q) #1#))) (car (caddr x)))  ;=> q
;; labels in code: a body whose form is circular, called until it runs decoded
(define (circ-and) #0=(and #f #f . #0#))
(list (circ-and) (circ-and) (circ-and) (circ-and))  ;=> (#f #f #f #f)
'#3#                                         ;error: unknown datum label 3
'#2=#2#                                      ;error: datum label stands for nothing but itself: 2
'#1                                          ;error: unknown # object #\1

;; --- case: folded in the dialect, kept in R7RS mode ---
'Hello                                       ;=> hello
;r7rs=> Hello
(eq? 'abc 'ABC)                              ;=> #t
;r7rs=> #f
(symbol->string 'ÀbC)                        ;=> "Àbc"
;r7rs=> "ÀbC"
(string->symbol "ABC")                       ;=> ABC
#\A                                          ;=> #\A

;; --- strings: R7RS's escapes in the mode ---
(map char->integer (string->list "\a\b\t\n\r\"\\\|\x41;"))
;=> (97 98 116 110 114 34 92 124 120 52 49 59)
;r7rs=> (7 8 9 10 13 34 92 124 65)
(string-length "a\x00;b")                    ;=> 6
;r7rs=> 3
(string->list "a\q")                         ;=> (#\a #\q)
(string-length "one \
   two")                                     ;=> 11
;r7rs=> 7
(string-length "x\   
  y")                                        ;=> 10
;r7rs=> 2
"\x100;"                                     ;=> "x100;"
;r7rs-error: string: bad escape after a backslash
"\x;"                                        ;=> "x;"
;r7rs-error: string: bad escape after a backslash
"a\  b" 'c                                   ;=> "a  b"
;.. c
;r7rs-error: string: bad escape after a backslash

;; --- |symbols| in R7RS mode ---
(symbol->string '|a b|)                      ;error: unbound variable:  b|
;r7rs=> "a b"
(string-length (symbol->string '|a\|b|))     ;=> 6
;r7rs=> 3
(symbol->string '|Ab|)                       ;=> "|ab|"
;r7rs=> "Ab"
'(ab|c| d)                                   ;=> (ab|c| d)
;r7rs=> (ab c d)
(eq? '|abc| 'abc)                            ;=> #f
;r7rs=> #t

;; --- square brackets: in R7RS mode parentheses that close with their kind ---
(let ([x 1] [y 2]) (+ x y))                  ;error: let: Wrong type in arg1 (see errobj)
;r7rs=> 3
'([a b] c)                                   ;=> ([a b] c)
;r7rs=> ((a b) c)
'(#(1 [2 3]) a[b] [c . d])                   ;=> (#(1 [2 3]) a[b] [c . d])
;r7rs=> (#(1 (2 3)) a (b) (c . d))
(read (open-input-string "[a b)"))           ;=> [a
;r7rs-error: list closed by the wrong bracket #\)
(read (open-input-string "(a b]"))           ;error: list: end of file in the datum begun at character 1
;r7rs-error: list closed by the wrong bracket #\]

;; --- directives ---
(let ((p (open-input-string "#!fold-case ABC #!no-fold-case ABC"))) (let* ((a (read p)) (b (read p))) (list a b)))
;=> (abc ABC)
(read (open-input-string "ABC"))             ;=> abc
;r7rs=> ABC
#!bogus                                      ;error: bogus: unknown # object: #!
#!
;error: unknown # object #\!
(quote #!r7rs x)                             ;=> x
(r7rs-mode?)                                 ;=> #t
#!fold-case
(eq? 'abc 'ABC)                              ;=> #t
'Hello                                       ;=> hello
#!NO-FOLD-CASE
(eq? 'abc 'ABC)                              ;=> #f
'Hello                                       ;=> Hello
