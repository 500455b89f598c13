;; Strings, with string-index, string-contains, string-join and string-split.

;; --- the one empty string ---
(list (eq? (string) (list->string '())) (eq? (string) (make-string 0)) (eq? (string) (substring "abc" 1 1)))
;=> (#t #t #t)
(list (eq? (string) (string-append)) (eq? (string) (string-append "" "")))  ;=> (#t #t)
(list (eq? (string-copy "") (string)) (string-length (string-copy "")))  ;=> (#f 0)

;; --- make-string ---
(list (make-string 3 #\a) (make-string 2) (make-string 2 1))    ;=> ("aaa" "  " "  ")
(make-string -1)                    ;error: make-string: Wrong type in arg1 -1
(make-string 'a #\a)                ;error: make-string: Wrong type in arg1 a
(string-length (make-string 1000000 #\x))  ;=> 1000000
(make-string 268435457)             ;error: string: Could not allocate 268435458

;; --- string and list->string ---
(list (string #\a #\b) (list->string '(#\x #\y)) (string))     ;=> ("ab" "xy" "")
(list->string '(#\a 1))             ;error: string: Wrong type in arg1 (see errobj)
errobj                              ;=> (1)
(string #\a "b")                    ;error: string: Wrong type in arg1 (see errobj)
errobj                              ;=> ("b")
(list->string '(#\a . #\b))         ;error: string: Wrong type in arg1 (see errobj)
errobj                              ;=> (#\a . #\b)
(list->string 'x)                   ;error: string: Wrong type in arg1 x

;; --- length, ref, set!, fill! ---
(list (string-length "") (string-length "abc") (string? "a") (string? #\a) (string? 'a))  ;=> (0 3 #t #f #f)
(string-length 'a)                  ;error: string-length: Wrong type in arg1 a
(list (string-ref "abc" 0) (string-ref "abc" 2))                ;=> (#\a #\c)
(string-ref "abc" 3)                ;error: string-ref: Argument out of range 3
(string-ref "abc" -1)               ;error: string-ref: Argument out of range -1
(string-ref "abc" #\a)              ;error: string-ref: Wrong type in arg2 #\a
(string-ref 'abc 0)                 ;error: string-ref: Wrong type in arg1 abc
(define s (string-copy "hello"))
(list (string-set! s 0 #\j) s)      ;=> (#[unspecified] "jello")
(string-set! s -1 #\a)              ;error: string-set!: Argument out of range -1
(string-set! s 5 #\a)               ;error: string-set!: Argument out of range 5
(string-set! s 5 'a)                ;error: string-set!: Wrong type in arg3 a
(string-set! s 'k #\a)              ;error: string-set!: Wrong type in arg2 k
(list (string-fill! s #\z) s)       ;=> (#[unspecified] "zzzzz")
(string-fill! s "a")                ;error: string-fill!: Wrong type in arg2 (see errobj)
s                                   ;=> "zzzzz"

;; --- substring ---
(define h "hello")
(list (substring h 1 3) (substring h 0 5) (substring h 5 5))   ;=> ("el" "hello" "")
(substring h 3 1)                   ;error: substring: Argument out of range -2
(substring h 0 6)                   ;error: substring: Argument out of range 6
(substring h -1 2)                  ;error: substring: Argument out of range -1
(substring h 6 6)                   ;error: substring: Argument out of range 6
(substring h 2 -1)                  ;error: substring: Argument out of range -3
(substring h 'a 1)                  ;error: substring: Wrong type in arg2 a
(substring h 1 'b)                  ;error: substring: Wrong type in arg3 b
(substring 'h 1 'b)                 ;error: substring: Wrong type in arg1 h

;; --- string-append, string-copy ---
(list (string-append "ab" "" "cd") (string-append "x"))         ;=> ("abcd" "x")
(string-append "ab" 'x)             ;error: string-append: Wrong type in arg2 x
(string-append 'x "ab")             ;error: string-append: Wrong type in arg1 x
(let* ((a "abc") (b (string-copy a))) (string-set! b 0 #\X) (list a b))  ;=> ("abc" "Xbc")
(string-copy 5)                     ;error: string-copy: Wrong type in arg1 5
(string-length (string-append (make-string 300000 #\a) (make-string 400000 #\b)))  ;=> 700000

;; --- string->list ---
(list (string->list "abc") (string->list ""))                   ;=> ((#\a #\b #\c) ())
(string->list #\a)                  ;error: string->list: Wrong type in arg1 #\a

;; --- 0 bytes are ordinary characters ---
(define z (string #\a (integer->char 0) #\b))
(list (string-length z) (string-length (string-copy z)) (string-length (string-append z z)))  ;=> (3 3 6)
(map char->integer (string->list (string-append (substring z 1 3) (string-copy z))))  ;=> (0 98 97 0 98)
(list (string=? z (string #\a (integer->char 0) #\c)) (string<? z (string #\a (integer->char 0) #\c)) (string<? z "a"))
;=> (#f #t #f)
(list (equal? z (string-copy z)) (string=? z "a"))              ;=> (#t #f)
(call-with-output-file "strings-nul.tmp" (lambda (p) (display z p)))
(call-with-input-file "strings-nul.tmp"
  (lambda (p) (let loop ((k 0)) (if (eof-object? (read-char p)) k (loop (+ k 1))))))  ;=> 3
(delete-file "strings-nul.tmp")

;; --- ordering ---
(list (string<? "abc" "abd") (string<? "ab" "abc") (string<? "abc" "ab") (string<? "abc" "abc") (string<? "" "a"))
;=> (#t #t #f #f #t)
(list (string<=? "abc" "abc") (string<=? "abd" "abc") (string>? "b" "a") (string>=? "a" "b") (string>=? "a" "a"))
;=> (#t #f #t #f #t)
;; bytes compare unsigned: 200 sorts after 65
(string<? "A" (string (integer->char 200)))  ;=> #t
(list (string=? "abc" "abc") (string=? "abc" "abC") (string=? "ab" "abc"))  ;=> (#t #f #f)
(string=? "a" 'a)                   ;error: string=?: Wrong type in arg2 a
(string<? 'a "a")                   ;error: string<?: Wrong type in arg1 a
;; the swapped and <= forms report as the < routine with the arguments exchanged
(string>? 1 "a")                    ;error: string<?: Wrong type in arg2 1
(string<=? 1 "a")                   ;error: string<?: Wrong type in arg2 1
(string>=? "a" 1)                   ;error: string<?: Wrong type in arg2 1
(string-ci>? "a" 1)                 ;error: string-ci<?: Wrong type in arg1 1

;; --- case-blind ---
(list (string-ci=? "AbC" "aBc") (string-ci=? "abc" "abd") (string-ci=? "ab" "abc"))  ;=> (#t #f #f)
(list (string-ci<? "a" "B") (string-ci<? "B" "a") (string-ci<=? "a" "A") (string-ci>? "b" "A") (string-ci>=? "A" "a"))
;=> (#t #f #t #t #t)
;; letters fold upwards, so they sort before [ \ ] ^ _ and `
(list (string-ci<? "a" "_") (string<? "a" "_"))                 ;=> (#t #f)
(map (lambda (c) (string-ci<? "z" (string c))) (string->list "[\\]^_`"))  ;=> (#t #t #t #t #t #t)
;; codes above 127 have no case
(string-ci=? (string (integer->char 224)) (string (integer->char 192)))  ;=> #f
(string-ci=? "a" 5)                 ;error: string-ci=?: Wrong type in arg2 5

;; --- substring-fill! ---
(define f (string-copy "abcde"))
(list (substring-fill! f 1 3 #\z) f)  ;=> (#[unspecified] "azzde")
(substring-fill! f 3 1 #\y)
f                                   ;=> "azzde"
(substring-fill! f 0 5 #\y)
f                                   ;=> "yyyyy"
(substring-fill! f 1 3)             ;error: substring-fill!: Wrong number of args to (3)
(substring-fill! f 1 3 #\a #\b)     ;error: substring-fill!: Wrong number of args to (3 #\a #\b)
(substring-fill! f 1 6 #\a)         ;error: substring-fill!: Argument out of range 6
(substring-fill! f -1 6 #\a)        ;error: substring-fill!: Argument out of range -1
(substring-fill! f 1 3 'a)          ;error: substring-fill!: Wrong type in arg4 a
(substring-fill! 'f 1 3 #\a)        ;error: substring-fill!: Wrong type in arg1 f
f                                   ;=> "yyyyy"

;; --- substring-move-left! and substring-move-right! ---
(define t "abcde")
(define x (string-copy "xxxxx"))
(substring-move-left! t 0 3 x 1)
x                                   ;=> "xabcx"
(define y (string-copy "abcde"))
(substring-move-right! y 0 3 y 1)
y                                   ;=> "aabce"
(define y (string-copy "abcde"))
(substring-move-left! y 0 3 y 1)
y                                   ;=> "aaaae"
(define y (string-copy "abcde"))
(substring-move-left! y 2 5 y 0)
y                                   ;=> "cdede"
(define y (string-copy "abcde"))
(substring-move-right! y 2 5 y 0)
y                                   ;=> "edede"
(substring-move-left! t 3 1 x 5)    ;=> #[unspecified]
(substring-move-left! t 0 3 x 3)    ;error: substring-move-left!: Argument out of range 3
(substring-move-right! t 0 6 x 0)   ;error: substring-move-right!: Argument out of range 6
(substring-move-right! t 0 3 x 6)   ;error: substring-move-right!: Argument out of range 6
(substring-move-left! t -1 3 x 0)   ;error: substring-move-left!: Argument out of range -1
(substring-move-left! t 0 3 x)      ;error: substring-move-left!: Wrong number of args to (3 "xabcx")
(substring-move-left! t 0 3 'x 0)   ;error: substring-move-left!: Wrong type in arg4 x
(substring-move-left! t 0 3 x 'k)   ;error: substring-move-left!: Wrong type in arg5 k
(substring-move-right! t 0 'e x 0)  ;error: substring-move-right!: Wrong type in arg3 e
x                                   ;=> "xabcx"
;; --- a symbol's name cannot be changed ---
(string-set! (symbol->string 'car) 0 #\b)  ;error: string-set!: symbol's name cannot be changed (see errobj)
(car '(1 2))                                ;=> 1
(string-fill! (symbol->string 'abc) #\z)   ;error: string-fill!: symbol's name cannot be changed (see errobj)
(substring-move-left! "xy" 0 1 (symbol->string 'abc) 0) ;error: substring-move-left!: symbol's name cannot be changed (see errobj)
(symbol->string 'abc)                       ;=> "abc"
(eq? (symbol->string 'abc) (symbol->string 'abc))  ;=> #t
(equal? (symbol->string 'abc) "abc")        ;=> #t
(let ((s (string #\a))) (string->symbol s) (string-set! s 0 #\b) s)  ;=> "b"
(string-append (symbol->string 'ab) "c")    ;=> "abc"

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
;; each pair is checked as the two-argument call checks it; the first
;; failing pair ends the call
(string<? "a" "b" 1)                ;error: string<?: Wrong type in arg2 1
(string>? "c" "b" 1)                ;error: string<?: Wrong type in arg1 1
(string<? "b" "a" 1)                ;=> #f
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

;; --- prefixes and suffixes, with ranges ---
(list (string-prefix? "ab" "abc") (string-prefix? "abc" "ab") (string-suffix? "bc" "abc") (string-prefix? "" "x") (string-suffix? "" ""))
;=> (#t #f #t #t #t)
(list (string-prefix-ci? "AB" "abc") (string-suffix-ci? "BC" "abc") (string-prefix? "AB" "abc"))  ;=> (#t #t #f)
(list (string-prefix? "xab" "abc" 1) (string-suffix? "bcx" "abc" 0 2) (string-prefix? "ab" "xabc" 0 2 1))  ;=> (#t #t #t)
(string-prefix? "a" 'b)             ;error: string-prefix?: Wrong type in arg2 b
(string-prefix? "a" "b" 2)          ;error: string-prefix?: Argument out of range 2

;; --- trimming: the whitespace, a character or a predicate ---
(list (string-trim "  ab c  ") (string-trim-right "  ab c  ") (string-trim-both "  ab c  ") (string-trim-both "   "))
;=> ("ab c  " "  ab c" "ab c" "")
(list (string-trim-both "xxaxx" #\x) (string-trim "123ab" char-numeric?) (string-trim "  abc  " char-whitespace? 1 5))
;=> ("a" "ab" "abc")
(list (string-trim "") (string-trim-right "abc" #\c 0 2) (string-trim (string #\tab #\newline #\a)))  ;=> ("" "ab" "a")
(string-trim "a" 5)                 ;error: string-trim: Wrong type in arg2 5
(string-trim-both 'a)               ;error: string-trim-both: Wrong type in arg1 a

;; --- padding: string-pad keeps the right end, string-pad-right the left ---
(list (string-pad "325" 5) (string-pad "71325" 3) (string-pad-right "325" 5) (string-pad-right "71325" 3))
;=> ("  325" "325" "325  " "713")
(list (string-pad "7" 3 #\0) (string-pad "abc" 0) (string-pad "abcdef" 4 #\* 1 4) (string-pad-right "" 2 #\-))
;=> ("007" "" "*bcd" "--")
(string-pad "a" -1)                 ;error: string-pad: Argument out of range -1
(string-pad "a" 2 "x")              ;error: string-pad: Wrong type in arg3 (see errobj)

;; --- string-null?, string-count, string-reverse, string-tokenize ---
(list (string-null? "") (string-null? "a") (string-count "banana" #\a) (string-count "a1b2" char-numeric?) (string-count "banana" #\a 2 4))
;=> (#t #f 3 2 1)
(list (string-reverse "hello") (string-reverse "") (string-reverse "hello" 1 3))  ;=> ("olleh" "" "le")
(string-tokenize "  Help make programs run,  run, RUN!")  ;=> ("Help" "make" "programs" "run," "run," "RUN!")
(list (string-tokenize "a,b,,c" (lambda (c) (not (char=? c #\,)))) (string-tokenize "") (string-tokenize "ab cd ef" char-alphabetic? 3))
;=> (("a" "b" "c") () ("cd" "ef"))
(string-null? 5)                    ;error: string-null?: Wrong type in arg1 5
(string-count "a")                  ;error: string-count: Wrong number of args to ("a")
;; the new names are the program's to define, without a warning
(define (string-null? s) 'mine)     ;=> #[unspecified]
(string-null? "")                   ;=> mine
