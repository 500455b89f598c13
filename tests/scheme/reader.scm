;; The reader: symbols and case folding, character literals, # syntax,
;; numbers, lists and dotted tails, quotation marks, strings, comments,
;; the end of input, and the lines it counts.

;; --- symbols fold to lower case, strings and characters keep it ---
'ABC                                ;=> abc
(eq? 'abc 'aBc)                     ;=> #t
(display 'Abc)                      ;=> abc#[unspecified]
"AbC"                               ;=> "AbC"
'a'b                                ;=> a'b
'(if else => quote)                 ;=> (if else => quote)
(symbol? 'else)                     ;=> #t
(symbol->string '=>)                ;=> "=>"
'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA                     ;=> aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
;; --- character literals ---
#\A                                 ;=> #\A
#\SPACE                             ;=> #\space
'(#\nl #\newline #\NewLine #\nul #\null #\del #\np #\page)
;=> (#\nl #\nl #\nl #\nul #\nul #\del #\np #\np)
'(#\tab #\backspace #\return #\esc #\us)   ;=> (#\ht #\bs #\cr #\esc #\us)
#\(                                 ;=> #\(
'(#\a(b))                           ;=> (#\a (b))
'(#\) #\; #\" #\ )                  ;=> (#\) #\; #\" #\space)
(char->integer #\NUL)               ;=> 0
(eq? #\x (integer->char 120))       ;=> #t
#\xyz                               ;error: xyz: unknown # object: #\
#\XYZ                               ;error: xyz: unknown # object: #\

;; --- # syntax ---
'(#t #f #T #F)                      ;=> (#t #f #t #f)
'(#true #false #tx)                 ;=> (#t #f #t x)
#x1F                                ;=> 31
#b101                               ;=> 5
#q                                  ;error: unknown # object #\q
#xZZ                                ;error: #xzz: unknown # object
'#(1 #(2) "s")                      ;=> #(1 #(2) "s")
'#()                                ;=> #()
(vector? '#(a))                     ;=> #t
'#(a . b)                           ;error: vector: Wrong type in arg1 (see errobj)

;; --- numbers and number-like symbols ---
'(+ - ... 1+ -x +a .b)              ;=> (+ - ... 1+ -x +a .b)
(map symbol? '(+ - ... 1+))         ;=> (#t #t #t #t)
-5                                  ;=> -5
(number? .5)                        ;=> #t
(number? '-)                        ;=> #f
(+ 1 2)                             ;=> 3

;; --- lists and dotted tails ---
'(a . b)                            ;=> (a . b)
'(a b . (c d))                      ;=> (a b c d)
'(a (b (c)) ())                     ;=> (a (b (c)) ())
'(a . b c)
;=> ERROR: missing close paren
;..
;.. WARNING: unexpected ")"
'(a ; a comment inside
  b)                                ;=> (a b)
'(a #| block |# b #| last |#)       ;=> (a b)
'(a . #| tail |# b)                 ;=> (a . b)

;; --- quotation marks ---
''x                                 ;=> (quote x)
'`x                                 ;=> (quasiquote x)
',x                                 ;=> (unquote x)
',@x                                ;=> (unquote-splicing x)
'(a , b ,@ c)                       ;=> (a (unquote b) (unquote-splicing c))
(eq? (car ''x) 'quote)              ;=> #t

;; --- string literals ---
"a\nb"                              ;=> "anb"
"a\\b\"c"                           ;=> "a\\b\"c"
(string-length "a\\b")              ;=> 3
""                                  ;=> ""
"one
two"
;=> "one
;.. two"
"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"                          ;=> "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
(string-length "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx")          ;=> 200

;; --- comments ---
#| a #| nested |# comment |# 5      ;=> 5
#| ##| doubled marks ||# |# 6       ;=> 6
'(#| spans
two lines |# 7)                     ;=> (7)
)                                   ;warning: unexpected ")"

;; --- the end of input ---
(read (open-input-file "io/empty.txt"))           ;=> #[eof]
(read (open-input-file "io/comments-only.txt"))   ;=> #[eof]
(define d (open-input-file "io/data.txt"))
(read d)                            ;=> (a b . c)
(read d)                            ;=> "Str\"q"
(list (read d) (read d) (read d) (read d))        ;=> (42 #\x #(1 "two") last)
(read d)                            ;=> #[eof]
(read d)                            ;=> #[eof]
(define st (open-input-file "io/stray.txt"))
(list (read st) (read st))
;=> WARNING: unexpected ")"
;.. (5 #[eof])
(read (open-input-file "io/eof-list.txt"))        ;~ ERROR: list: end of file in
(read (open-input-file "io/eof-vector.txt"))      ;~ ERROR: vector: end of file in
(read (open-input-file "io/eof-string.txt"))      ;~ ERROR: string: end of file in
(read (open-input-file "io/eof-string-escape.txt"))  ;~ ERROR: string: end of file in
(read (open-input-file "io/eof-comment.txt"))     ;~ ERROR: balanced comment: end of file in
(read (open-input-file "io/eof-quote.txt"))       ;~ ERROR: read: end of file in
(read (open-input-file "io/eof-hash.txt"))        ;~ ERROR: read: end of file in
(read (open-input-file "io/eof-charlit.txt"))     ;~ ERROR: read: end of file in
(read (open-input-file "io/eof-dot.txt"))         ;~ ERROR: read: end of file in

;; --- read's port argument ---
(read 5)                            ;error: read: Wrong type in arg1 5
(read (current-output-port))        ;error: read: Wrong type in arg1 (see errobj)
(define cp (open-input-file "io/three.txt"))
(close-input-port cp)
(read cp)                           ;error: read: Wrong type in arg1 (see errobj)

;; --- counted lines ---
;; blanks, ';' and block comments, a token's final newline and the
;; newline inside the string all count.
(define lp (open-input-file "io/lines.txt"))
(define (read-counting port)
  (let* ((n0 (line-number)) (x (read port))) (list x (- (line-number) n0))))
(read-counting lp)
;=> ((a b "string with
;.. newline") 6)
(read-counting lp)                  ;=> (#[eof] 1)
(load "io/line3.scm")               ;~ "io/line3.scm", line 3: ERROR: car: Wrong type in arg1 5
(load "io/line-after-string.scm")   ;~ "io/line-after-string.scm", line 5: ERROR: car: Wrong type in arg1 5

;; --- long lists and deep nesting ---
(define big-name (tmpnam))
(define big (open-output-file big-name))
(begin (write-char #\( big)
       (do ((i 0 (+ i 1))) ((= i 200000)) (display "x " big))
       (display ")" big)
       (do ((i 0 (+ i 1))) ((= i 100000)) (write-char #\( big))
       (do ((i 0 (+ i 1))) ((= i 100000)) (write-char #\) big))
       (close-output-port big))
(define bp (open-input-file big-name))
(length (read bp))                  ;=> 200000
(define (depth x n) (if (pair? x) (depth (car x) (+ n 1)) n))
(depth (read bp) 0)                 ;=> 99999
'after                              ;=> after

;; --- long tokens ---
;; The token buffer grows by half as far as the longest string.
(define tf (tmpnam))
(define (fill port n s) (do ((i 0 (+ i 1))) ((= i n)) (display s port)))
(call-with-output-file tf (lambda (o) (fill o 70000 "a")))
(string-length (symbol->string (call-with-input-file tf read)))   ;=> 70000
(call-with-output-file tf (lambda (o) (display "\"" o) (fill o 300000 "b") (display "\"" o)))
(string-length (call-with-input-file tf read))   ;=> 300000
(list (delete-file tf) (delete-file big-name))   ;=> (#t #t)
