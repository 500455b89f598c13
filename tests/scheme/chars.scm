;; Characters.

;; --- char? and char=? ---
(list (char? #\a) (char? (integer->char 0)) (char? "a") (char? 97))  ;=> (#t #t #f #f)
;; char=? is eq?: it tests no types
(list (char=? #\a #\a) (char=? #\a #\b) (char=? 1 1) (char=? #\a 'a))  ;=> (#t #f #t #f)
(char=? #\a)                        ;error: Wrong number of args to #[primitive-procedure char=?]

;; --- ordering ---
(list (char<? #\a #\b) (char<? #\b #\a) (char<? #\a #\a) (char<? #\a #\B))  ;=> (#t #f #f #f)
(list (char<=? #\a #\a) (char<=? #\b #\a) (char>? #\b #\a) (char>=? #\a #\a) (char>=? #\a #\b))
;=> (#t #f #t #t #f)
;; codes compare unsigned
(char<? #\a (integer->char 200))    ;=> #t
(char<? 1 #\a)                      ;error: char<?: Wrong type in arg1 1
(char<? #\a 1)                      ;error: char<?: Wrong type in arg2 1
(char<=? #\a "b")                   ;error: char<=?: Wrong type in arg2 (see errobj)
;; the swapped forms report as the routine they share, arguments exchanged
(char>? 1 #\a)                      ;error: char<?: Wrong type in arg2 1
(char>? #\a 1)                      ;error: char<?: Wrong type in arg1 1
(char>=? 1 #\a)                     ;error: char<=?: Wrong type in arg2 1
(char-ci>? 1 #\a)                   ;error: char-ci<?: Wrong type in arg2 1
(char-ci>=? #\a 1)                  ;error: char-ci<=?: Wrong type in arg1 1

;; --- case-blind ordering ---
(list (char-ci=? #\a #\A) (char-ci=? #\a #\b) (char-ci<? #\a #\B) (char-ci<? #\B #\a))  ;=> (#t #f #t #f)
(list (char-ci<=? #\a #\A) (char-ci>? #\b #\A) (char-ci>=? #\A #\b))  ;=> (#t #t #f)
;; letters fold upwards, so they sort before [ \ ] ^ _ and `
(list (char-ci<? #\z #\[) (char-ci<? #\a #\_) (char<? #\a #\_) (char-ci<? #\z #\`))  ;=> (#t #t #f #t)
(char-ci=? (integer->char 224) (integer->char 192))  ;=> #f
(char-ci=? #\a 'a)                  ;error: char-ci=?: Wrong type in arg2 a

;; --- classification: ASCII only ---
(map char-alphabetic? (list #\a #\Z #\0 #\[ #\@ (integer->char 224)))  ;=> (#t #t #f #f #f #f)
(map char-numeric? (list #\0 #\9 #\/ #\: #\a (integer->char 178)))  ;=> (#t #t #f #f #f #f)
(map char-whitespace? (map integer->char '(9 10 11 12 13 32 8 14 0 160)))
;=> (#t #t #t #t #t #t #f #f #f #f)
(map char-upper-case? (list #\A #\Z #\a #\@ #\[ (integer->char 192)))  ;=> (#t #t #f #f #f #f)
(map char-lower-case? (list #\a #\z #\A #\` #\{ (integer->char 224)))  ;=> (#t #t #f #f #f #f)
(char-alphabetic? "a")              ;error: char-alphabetic?: Wrong type in arg1 (see errobj)
(char-numeric? 5)                   ;error: char-numeric?: Wrong type in arg1 5
(char-whitespace? 'a)               ;error: char-whitespace?: Wrong type in arg1 a
(char-upper-case? 65)               ;error: char-upper-case?: Wrong type in arg1 65
(char-lower-case? #f)               ;error: char-lower-case?: Wrong type in arg1 #f

;; --- case conversion: the 26 letters only ---
(map char-upcase (list #\a #\z #\A #\1 #\` #\{))  ;=> (#\A #\Z #\A #\1 #\` #\{)
(map char-downcase (list #\A #\Z #\a #\1 #\@ #\[))  ;=> (#\a #\z #\a #\1 #\@ #\[)
(list (eq? (char-upcase (integer->char 224)) (integer->char 224)) (eq? (char-downcase (integer->char 192)) (integer->char 192)))
;=> (#t #t)
(char-upcase "a")                   ;error: char-upcase: Wrong type in arg1 (see errobj)
(char-downcase 1)                   ;error: char-downcase: Wrong type in arg1 1

;; --- integer conversion ---
(map char->integer (list #\a #\A #\space (integer->char 0) (integer->char 255)))  ;=> (97 65 32 0 255)
(char->integer "a")                 ;error: char->integer: Wrong type in arg1 (see errobj)
(list (integer->char 97) (char->integer (integer->char 200)))   ;=> (#\a 200)
(integer->char 256)                 ;error: integer->char: Argument out of range 256
(integer->char -1)                  ;error: integer->char: Argument out of range -1
(integer->char 1.0)                 ;error: integer->char: Wrong type in arg1 (see errobj)
(integer->char #\a)                 ;error: integer->char: Wrong type in arg1 #\a

;; --- one word per code, whoever makes it ---
(define s (string (integer->char 200) #\a))
(list (eq? (integer->char 200) (string-ref s 0)) (eq? #\a (string-ref s 1)) (eq? #\a (char-downcase #\A)))  ;=> (#t #t #t)
(list (eq? #\a (car (string->list "a"))) (eq? #\È (integer->char 200)) (eq? (string-ref "È" 0) (integer->char 200)))  ;=> (#t #t #t)
(call-with-output-file "chars-200.tmp" (lambda (p) (write-char (integer->char 200) p)))
(call-with-input-file "chars-200.tmp" (lambda (p) (eq? (read-char p) (integer->char 200))))  ;=> #t
(delete-file "chars-200.tmp")

;; --- char-code-limit bounds integer->char, never above 256 ---
char-code-limit                     ;=> 256
(set! char-code-limit 100)
(integer->char 99)                  ;=> #\c
(integer->char 100)                 ;error: integer->char: Argument out of range 100
(set! char-code-limit 1000)
(integer->char 256)                 ;error: integer->char: Argument out of range 256
(set! char-code-limit 'none)
(char->integer (integer->char 255))  ;=> 255
(set! char-code-limit 256)

;; --- char-foldcase, digit-value ---
(list (char-foldcase #\A) (char-foldcase #\a) (char-foldcase #\1))           ;=> (#\a #\a #\1)
(list (digit-value #\0) (digit-value #\7) (digit-value #\a) (digit-value #\space))  ;=> (0 7 #f #f)
(char-foldcase "A")                 ;error: char-foldcase: Wrong type in arg1 (see errobj)
(digit-value 7)                     ;error: digit-value: Wrong type in arg1 7

;; --- comparisons of more than two ---
(list (char<? #\a #\b #\c) (char<? #\a #\c #\b) (char=? #\a #\a #\a) (char>=? #\c #\c #\a) (char-ci=? #\a #\A #\a))
;=> (#t #f #t #t #t)
;; each pair is checked as the two-argument call checks it; the first
;; failing pair ends the call
(char<? #\a #\b 'c)                 ;error: char<?: Wrong type in arg2 c
(char<? #\a)                        ;error: Wrong number of args to #[primitive-procedure char<?]
