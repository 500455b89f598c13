;; Characters and strings of the R7RS set, with guile's string-index,
;; string-contains, string-join and string-split.

;; --- char-foldcase, digit-value ---
(list (char-foldcase #\A) (char-foldcase #\a) (char-foldcase #\1))           ;=> (#\a #\a #\1)
(list (digit-value #\0) (digit-value #\7) (digit-value #\a) (digit-value #\space))  ;=> (0 7 #f #f)
(char-foldcase "A")                 ;error: char-foldcase: Wrong type in arg1 (see errobj)
(digit-value 7)                     ;error: digit-value: Wrong type in arg1 7

;; --- string-upcase, string-downcase, string-foldcase ---
(list (string-upcase "Hello, World 1") (string-downcase "Hello, World 1") (string-foldcase "ABC def"))
;=> ("HELLO, WORLD 1" "hello, world 1" "abc def")
(let* ((s "abc") (u (string-upcase s))) (list s u (eq? s (string-downcase s))))  ;=> ("abc" "ABC" #f)
(string-upcase 'a)                  ;error: string-upcase: Wrong type in arg1 a

;; --- string-copy, string->list with ranges ---
(list (string-copy "hello" 1) (string-copy "hello" 1 3) (string-copy "hello" 5) (string-copy "hello"))
;=> ("ello" "el" "" "hello")
(let ((s "abc")) (eq? s (string-copy s)))                                    ;=> #f
(list (string->list "abc") (string->list "abcd" 2) (string->list "abcd" 1 3) (string->list "abc" 3))
;=> ((#\a #\b #\c) (#\c #\d) (#\b #\c) ())
(string-copy "abc" 4)               ;error: string-copy: Argument out of range 4
(string-copy "abc" 2 1)             ;error: string-copy: Argument out of range 1
(string-copy "abc" 'x)              ;error: string-copy: Wrong type in arg2 x
(string-copy "abc" 0 'y)            ;error: string-copy: Wrong type in arg3 y
(string->list "abc" -1)             ;error: string->list: Argument out of range -1
(string->list 5)                    ;error: string->list: Wrong type in arg1 5
(string-copy)                       ;error: Wrong number of args to #[primitive-procedure string-copy]
(string->list "a" 0 1 2)            ;error: Wrong number of args to #[primitive-procedure string->list]

;; --- string-fill!, string-copy! ---
(let ((s (make-string 5 #\-))) (string-fill! s #\x 1 3) (string-fill! s #\y 4) s)  ;=> "-xx-y"
(let ((s (make-string 3 #\-))) (string-fill! s #\z) s)                        ;=> "zzz"
(let ((s (make-string 5 #\-))) (string-copy! s 1 "abc") s)                    ;=> "-abc-"
(let ((s (make-string 5 #\-))) (string-copy! s 3 "abcdef" 4) s)               ;=> "---ef"
(let ((s (make-string 5 #\-))) (string-copy! s 0 "abcdef" 1 3) s)             ;=> "bc---"
;; overlapping ranges, in both directions
(let ((s (string-copy "abcdef"))) (string-copy! s 2 s 0 4) s)                 ;=> "ababcd"
(let ((s (string-copy "abcdef"))) (string-copy! s 0 s 2) s)                   ;=> "cdefef"
(define t (make-string 3 #\-))
(string-copy! t 2 "ab")             ;error: string-copy!: Argument out of range 2
(string-copy! t 4 "")               ;error: string-copy!: Argument out of range 4
(string-copy! t 0 "abcd" 5)         ;error: string-copy!: Argument out of range 5
(string-copy! t 0 'x)               ;error: string-copy!: Wrong type in arg3 x
(string-copy! t 'k "a")             ;error: string-copy!: Wrong type in arg2 k
(string-copy! t 0 "ab" 0 'e)        ;error: string-copy!: Wrong type in arg5 e
(string-fill! t #\x 2 1)            ;error: string-fill!: Argument out of range 1
(string-fill! t #\x 'a)             ;error: string-fill!: Wrong type in arg3 a
(string-fill! t 'x)                 ;error: string-fill!: Wrong type in arg2 x
(string-copy! (symbol->string 'abc) 0 "x")  ;error: string-copy!: symbol's name cannot be changed (see errobj)
t                                   ;=> "---"

;; --- string->vector, vector->string ---
(list (string->vector "abc") (string->vector "abc" 1) (string->vector "abc" 1 2) (string->vector ""))
;=> (#(#\a #\b #\c) #(#\b #\c) #(#\b) #())
(list (vector->string #(#\a #\b)) (vector->string #(#\a #\b #\c) 1) (vector->string #(1 #\b 2) 1 2))
;=> ("ab" "bc" "b")
(vector->string #(#\a 1))           ;error: vector->string: Wrong type in arg1 (see errobj)
(vector->string #(#\a) 2)           ;error: vector->string: Argument out of range 2
(string->vector 'a)                 ;error: string->vector: Wrong type in arg1 a

;; --- string-map, string-for-each ---
(string-map char-upcase "abc")      ;=> "ABC"
(string-map (lambda (a b) (if (char<? a b) a b)) "adcz" "bbb")               ;=> "abb"
(string-map char-upcase "")         ;=> ""
(let ((out '())) (string-for-each (lambda (c) (set! out (cons c out))) "abc") out)  ;=> (#\c #\b #\a)
(let ((out '())) (string-for-each (lambda (a b) (set! out (cons (list a b) out))) "ab" "xyz") out)  ;=> ((#\b #\y) (#\a #\x))
(string-map (lambda (c) 1) "ab")    ;error: string-map: Wrong type in arg1 1
(string-map char-upcase 'x)         ;error: string-map: Wrong type in arg2 x
(string-map char-upcase "a" 5)      ;error: string-map: Wrong type in arg3 5
(string-for-each 5 "a")             ;error: string-for-each: Wrong type in arg1 5

;; --- comparisons of more than two ---
(list (string<? "a" "b" "c") (string<? "a" "c" "b") (string=? "x" "x" "x") (string>? "c" "b" "a") (string-ci=? "a" "A" "a"))
;=> (#t #f #t #t #t)
(list (char<? #\a #\b #\c) (char<? #\a #\c #\b) (char=? #\a #\a #\a) (char>=? #\c #\c #\a) (char-ci=? #\a #\A #\a))
;=> (#t #f #t #t #t)
;; each pair is checked as the two-argument call checks it; the first
;; failing pair ends the call
(string<? "a" "b" 1)                ;error: string<?: Wrong type in arg2 1
(string>? "c" "b" 1)                ;error: string<?: Wrong type in arg1 1
(char<? #\a #\b 'c)                 ;error: char<?: Wrong type in arg2 c
(string<? "b" "a" 1)                ;=> #f
(char<? #\a)                        ;error: Wrong number of args to #[primitive-procedure char<?]
(string>? 1 "a")                    ;error: string<?: Wrong type in arg2 1

;; --- string-index, string-contains ---
(list (string-index "hello" #\l) (string-index "hello" #\z) (string-index "hello" char-alphabetic? 2) (string-index "hello" #\l 0 2))
;=> (2 #f 2 #f)
(list (string-contains "hello world" "o w") (string-contains "hello" "") (string-contains "hello" "lo" 4) (string-contains "abcabc" "bc" 2))
;=> (4 0 #f 4)
(string-contains "abcabc" "xbcx" 0 6 1 3)                                    ;=> 1
(string-index "abc" 5)              ;error: string-index: Wrong type in arg2 5
(string-index "abc" #\a 4)          ;error: string-index: Argument out of range 4
(string-contains "abc" 'b)          ;error: string-contains: Wrong type in arg2 b
(string-contains "abc" "b" 0 9)     ;error: string-contains: Argument out of range 9

;; --- string-join, string-split ---
(list (string-join '("a" "b" "c")) (string-join '("a" "b" "c") ", ") (string-join '() "-") (string-join '("x") "-"))
;=> ("a b c" "a, b, c" "" "x")
(list (string-join '("a" "b") "/" 'prefix) (string-join '("a" "b") ";" 'suffix) (string-join '("a" "b") "+" 'strict-infix))
;=> ("/a/b" "a;b;" "a+b")
(string-join '() "," 'strict-infix) ;error: string-join: Argument out of range ()
(string-join '("a" 1))              ;error: string-join: Wrong type in arg1 1
(string-join '("a") 0)              ;error: string-join: Wrong type in arg2 0
(string-join '("a") "," 'sideways)  ;error: string-join: Wrong type in arg3 sideways
(list (string-split "a:b::c" #\:) (string-split "" #\:) (string-split ":" #\:) (string-split "a b" char-whitespace?))
;=> (("a" "b" "" "c") ("") ("" "") ("a" "b"))
(string-split "abc" "b")            ;error: string-split: Wrong type in arg2 (see errobj)
(string-split 'abc #\b)             ;error: string-split: Wrong type in arg1 abc
