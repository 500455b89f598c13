;; modes: dialect r7rs
;; The printer: R7RS mode's notation for inexact numbers, escapes in
;; strings and symbols, character names, and datum labels for cycles and
;; shared structure.

;; --- inexact numbers ---
'(3.14 0.1 100.0 -0.0 1e21 1.5e-7 1e-4 0.001 1234000.0 1e7 123456789.0 -2.5)
;=> (+3.14 +100.0e-3 +100.0 0.0 +1.0e21 +150.0e-9 +100.0e-6 +1.0e-3 +1.234e6 +10.0e6 +123.456789e6 -2.5)
;r7rs=> (3.14 0.1 100.0 -0.0 1.0e21 1.5e-7 1.0e-4 0.001 1234000.0 1.0e7 123456789.0 -2.5)
(list (/ 1. 3) 5e-324 1.7976931348623157e308 (exact->inexact 1/3))
;=> (+333.3333333333333e-3 +5.0e-324 +179.76931348623157e306 +333.3333333333333e-3)
;r7rs=> (0.3333333333333333 5.0e-324 1.7976931348623157e308 0.3333333333333333)
'(+inf.0 -inf.0 +nan.0 -nan.0)               ;=> (+#.# -#.# #.# #.#)
;r7rs=> (+inf.0 -inf.0 +nan.0 +nan.0)
(list (make-rectangular 1. 2.) (make-rectangular 1. -2.) (make-rectangular 0. 2.) 1+inf.0i)
;=> (+1.0+2.0i +1.0-2.0i 0.0+2.0i +1.0+#.#i)
;r7rs=> (1.0+2.0i 1.0-2.0i 0.0+2.0i 1.0+inf.0i)
(number->string 3.14)                        ;=> "+3.14"
;r7rs=> "3.14"
(number->string 1e-10)                       ;=> "+100.0e-12"
;r7rs=> "1.0e-10"
(map (lambda (s) (= (string->number s) 0.1)) '("0.1" "+100.0e-3" "1.0e-1"))  ;=> (#t #t #t)
(let ((x 0.1)) (eqv? x (string->number (number->string x))))  ;=> #t
(exact? (string->number "1.0e21"))           ;=> #f

;; --- strings ---
(string #\a #\tab #\b #\newline #\" #\\ #\|)
;=> "a	b
;.. \"\\|"
;r7rs=> "a\tb\n\"\\|"
(map char->integer (string->list (call-with-output-string (lambda (p) (write (string #\x7 #\x1 #\x7f #\return #\x8) p)))))
;=> (34 7 1 127 13 8 34)
;r7rs=> (34 92 97 92 120 49 59 92 120 55 102 59 92 114 92 98 34)
(display (string #\a #\tab #\" #\\))         ;=> a	"\#[unspecified]
(string-length (symbol->string (string->symbol (string #\x80 #\xff))))  ;=> 2
(string #\xc3 #\xa9)                         ;=> "Ã©"

;; --- characters ---
(list #\alarm #\backspace #\delete #\escape #\null #\return #\tab #\newline #\space #\a #\( #\x1f #\x7e)
;=> (#\bel #\bs #\del #\esc #\nul #\cr #\ht #\nl #\space #\a #\( #\us #\~)
;r7rs=> (#\alarm #\backspace #\delete #\escape #\null #\return #\tab #\newline #\space #\a #\( #\x1f #\~)
(list #\x80 #\xff)                          ;r7rs=> (#\x80 #\xff)
(display (list #\a #\space #\x41))           ;=> (a   A)#[unspecified]

;; --- symbols: bars where the R7RS reader needs them ---
(map string->symbol '("a b" "" "1" "a|b" "#foo" "+i" "1e3" "-1" ".5" "+inf.0" "a;b" "a(b" "'a"))
;=> (a b  1 a|b #foo +i 1e3 -1 .5 +inf.0 a;b a(b 'a)
;r7rs=> (|a b| || |1| |a\|b| |#foo| |+i| |1e3| |-1| |.5| |+inf.0| |a;b| |a(b| |'a|)
(map string->symbol '("abc" "Hello" "+" "-" "..." "1+" "->x" "a'b" "a#" "+a" "é"))
;=> (abc Hello + - ... 1+ ->x a'b a# +a é)
;r7rs=> (abc Hello + - ... |1+| ->x a'b a# +a é)
(string->symbol (string #\a #\tab #\\))       ;=> a	\
;r7rs=> |a\t\\|
(string->symbol (string #\x1 #\x7f #\xe9))   ;r7rs=> |\x1;\x7f;é|
(display (string->symbol "a b"))             ;=> a b#[unspecified]
(map string->symbol '("a[b" "]"))            ;=> (a[b ])
;r7rs=> (|a[b| |]|)
(let ((s (string->symbol "x |y| z"))) (eq? s (read (open-input-string (call-with-output-string (lambda (p) (write s p)))))))
;=> #f
;r7rs=> #t

;; --- datum labels ---
(let ((x (list 1 2))) (list x x))            ;=> ((1 2) (1 2))
(let ((x (list 1 2))) (write-shared (list x x)))  ;=> (#0=(1 2) #0#)#[unspecified]
(let ((x (list 1 2))) (write-simple (list x x)))  ;=> ((1 2) (1 2))#[unspecified]
(let ((v (vector 1))) (write-shared (vector v (list v) "s")))  ;=> #(#0=#(1) (#0#) "s")#[unspecified]
(write-shared '(1 2 3))                      ;=> (1 2 3)#[unspecified]
(let ((x (list 'a))) (write-shared (list x x) (current-output-port)))  ;=> (#0=(a) #0#)#[unspecified]
(write-shared 5 'port)                       ;error: write-shared: Wrong type in arg2 port
(if (r7rs-mode?) (let ((x (list 1 2 3))) (set-cdr! (cddr x) x) x) 'skipped)  ;=> skipped
;r7rs=> #0=(1 2 3 . #0#)
(if (r7rs-mode?) (let ((x (list 1 2))) (set-car! x x) x) 'skipped)  ;=> skipped
;r7rs=> #0=(#0# 2)
(if (r7rs-mode?) (let ((v (vector 1 2))) (vector-set! v 1 v) (list v v)) 'skipped)  ;=> skipped
;r7rs=> (#0=#(1 #0#) #0#)
(if (r7rs-mode?) (let* ((c (list 'a 'b)) (x (list c c))) (set-cdr! (cdr c) c) x) 'skipped)  ;=> skipped
;r7rs=> (#0=(a b . #0#) #0#)
(if (r7rs-mode?) (let ((x '#0=(a . #1=(b . #0#)))) (write-shared (list x (cdr x))) 'done) 'skipped)  ;=> skipped
;r7rs=> (#0=(a . #1=(b . #0#)) #1#)done
(if (r7rs-mode?) (let ((x '#0=(1 . #0#))) (display (list "s" x))) 'skipped)  ;=> skipped
;r7rs=> (s #0=(1 . #0#))#[unspecified]
(if (r7rs-mode?) (let ((x '#0=(1 . #0#))) (equal? (list 'x x) (read (open-input-string (call-with-output-string (lambda (p) (write (list 'x x) p)))))) 'skipped) 'skipped)
;=> skipped
;r7rs=> skipped
(if (r7rs-mode?) (let ((x '#0=(1 2 . #0#)) (p (open-input-string "#0=(1 2 . #0#)"))) (let ((y (read p))) (list (car y) (cadr y) (eq? y (cddr y))))) '(1 2 #t))
;=> (1 2 #t)
(if (r7rs-mode?) (let ((x (list 1))) (set-cdr! x x) (guard (e (#t (error-object-message e))) (error "bad" x))) "bad")
;=> "bad"

;; --- pretty-print hands a circular list to the printer ---
(let ((c (list 1 2))) (set-cdr! (cdr c) c) (if (r7rs-mode?) (pp c) 'dialect))
;=> dialect
;r7rs=> #0=(1 2 . #0#)
;.. #[unspecified]
