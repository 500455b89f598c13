;; The printer: written and displayed forms of characters, strings, lists,
;; vectors, constants, procedures and ports; interrupts and deep nesting.

;; --- characters ---
#\a                                 ;=> #\a
(display #\a)                       ;=> a#[unspecified]
(write #\A)                         ;=> #\A#[unspecified]
(map integer->char '(0 7 10 12 13 31 32 127 126))
;=> (#\nul #\bel #\nl #\np #\cr #\us #\space #\del #\~)
(display (list #\x #\space #\y))    ;=> (x   y)#[unspecified]

;; --- strings ---
"a\"b\\c"                           ;=> "a\"b\\c"
(display "a\"b\\c")                 ;=> a"b\c#[unspecified]
(string #\a #\newline #\b)
;=> "a
;.. b"
(display (list "x y" "z"))          ;=> (x y z)#[unspecified]
(string-length (string #\a (integer->char 0)))   ;=> 2

;; --- lists, pairs and vectors ---
'(1 . 2)                            ;=> (1 . 2)
'(1 2 . 3)                          ;=> (1 2 . 3)
(cons 1 (vector 2 3))               ;=> (1 . #(2 3))
(cons 1 "s")                        ;=> (1 . "s")
'()                                 ;=> ()
(vector)                            ;=> #()
(vector 1 "a" #\b '(c) (vector))    ;=> #(1 "a" #\b (c) #())
(display (vector "a" #\b '("c")))   ;=> #(a b (c))#[unspecified]
''a                                 ;=> (quote a)
'`(a ,b ,@c)                        ;=> (quasiquote (a (unquote b) (unquote-splicing c)))
(list 'if 'define '=>)              ;=> (if define =>)

;; --- constants and numbers ---
(if #f #f)                          ;=> #[unspecified]
(list #t #f)                        ;=> (#t #f)
(read (open-input-file "io/empty.txt"))   ;=> #[eof]
-7                                  ;=> -7
(list 0 536870911 -536870912)       ;=> (0 536870911 -536870912)
1.5                                 ;=> +1.5
(string->symbol "Hello World")      ;=> Hello World

;; --- procedures ---
car                                 ;=> #[primitive-procedure car]
(list car call-with-input-file)     ;=> (#[primitive-procedure car] #[primitive-procedure call-with-input-file])
(lambda (x) x)                      ;=> #[CLOSURE (x) x]
(lambda (x . r) "s" r)              ;=> #[CLOSURE (x . r) "s" r]
(display (lambda () "s" #\c))       ;=> #[CLOSURE () s c]#[unspecified]
(define (f x) (car x))
(f '(1))                            ;=> 1
f                                   ;=> #[CLOSURE (x) (#@car #@0+0)]
(call-with-current-continuation (lambda (k) k))   ;~ #[continuation

;; --- ports ---
(list (current-input-port) (current-output-port))   ;=> (#[input-port 0] #[output-port 1])
(define p (open-input-file "io/three.txt"))
(close-input-port p)
p                                   ;=> #[input-port closed]

;; --- nesting and sharing ---
;; Nested data prints through a long chain of cars; a structure that
;; contains itself through its car ends in an error report, not a crash.
(define (nest n x) (if (= n 0) x (nest (- n 1) (list x))))
(define deep (nest 100000 'z))
(define deep-name (tmpnam))
(define o (open-output-file deep-name))
(begin (write deep o) (close-output-port o))
(define back (call-with-input-file deep-name read))
(equal? back deep)                  ;=> #t
(delete-file deep-name)             ;=> #t
(define c (list 1 2))
(set-car! c c)
(begin (write c (open-output-file "/dev/null")) 'not-here)   ;error: write: stack overflow
(define v (vector 1))
(vector-set! v 0 v)
(begin (display v (open-output-file "/dev/null")) 'not-here) ;error: write: stack overflow
'after                              ;=> after
