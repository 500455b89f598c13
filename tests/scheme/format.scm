;; format: destinations, directives, errors.

;; --- to a string ---
(format #f "plain")                 ;=> "plain"
(format #f "")                      ;=> ""
(format #f "~a and ~s" "text" "text")  ;=> "text and \"text\""
(format #f "~a ~s" #\c #\c)         ;=> "c #\\c"
(format #f "~a" '(1 "two" #\3))     ;=> "(1 two 3)"
(format #f "~s" '(1 "two" #\3))     ;=> "(1 \"two\" #\\3)"
(format #f "~d ~x ~b ~o" 255 255 5 8)  ;=> "255 ff 101 10"
(format #f "~x ~d" -255 -7)         ;=> "-ff -7"
(format #f "line~%next~~")
;=> "line
;.. next~"
(format #f "~A~S~D~X~B~O" 1 "s" 2 10 3 9)  ;=> "1\"s\"2a1111"
(format #f "~a" (make-hash-table))  ;=> "#[hash-table 0]"
;; the control string alone first: a string, as (format #f ...)
(format "x=~a" 1)                   ;=> "x=1"
;; a long result
(string-length (format #f "~a~a" (make-string 40000 #\a) (make-string 20000 #\b)))  ;=> 60000

;; --- to the current output and to a port ---
(format #t "hello ~a~%" 'world)
;=> hello world
;.. #[unspecified]
(format (current-output-port) "<~s>" 'p)  ;=> <p>#[unspecified]
;; #t is the current output port, wherever it stands
(with-output-to-string (lambda () (format #t "~a-~a" 1 2)))  ;=> "1-2"
(define tf (tmpnam))
(define out (open-output-file tf))
(format out "~a-~a" 1 2)
(close-output-port out)
(call-with-input-file tf read)      ;=> 1-2
(delete-file tf)

;; --- errors: nothing is written ---
(format #t "abc~q" 1)               ;error: format: unknown directive ~q at index 3
(format #t "ab~a~a" 1)              ;error: format: no argument for ~a at index 4
(format #t "ab~a" 1 2)              ;error: format: too many arguments (see errobj)
(format #f "abc~")                  ;error: format: control string ends in ~
(format #f "~x" 1.5)                ;error: format: Wrong type in arg3 (see errobj)
(format #f "~a ~d" 1 'a)            ;error: format: Wrong type in arg4 a
(format "~b" "s")                   ;error: format: Wrong type in arg2 (see errobj)
(format 5 "x")                      ;error: format: Wrong type in arg1 5
(format #f 5)                       ;error: format: Wrong type in arg2 5
(format #f)                         ;error: format: Wrong number of args to (#f)
(format)                            ;error: format: Wrong number of args to ()
(format #t "ab~a~a" 1)
;=> ERROR: format: no argument for ~a at index 4
(format #f "~5,2d" 1)               ;error: format: wrong parameter for ~d at index 0
(format #f "x~,,3f" 1.0)            ;error: format: too many parameters for ~f at index 1
(format #f "~'xd" 1)                ;error: format: wrong parameter for ~d at index 0
(format #f "~,101f" 1.0)            ;error: format: too many digits for ~f at index 0
(format #f "~c" "a")                ;error: format: Wrong type in arg3 (see errobj)
(format #f "~e" 'a)                 ;error: format: Wrong type in arg3 a
(format #f "~,2f" 'a)               ;error: format: Wrong type in arg3 a
(format #f "~?" "~a" 5)             ;error: format: Wrong type in arg4 5
(format #f "~?" "~a")               ;error: format: no argument list for ~? at index 0
(format #f "~? ~a" "~a ~a" '(1) 2)  ;error: format: no argument for ~a at index 3
(format #f "~3")                    ;error: format: control string ends in ~
(format #t "ok~a ~q" 1)
;=> ERROR: format: unknown directive ~q at index 5

;; --- fixed point: ~w,dF ---
;; the shortest digits are rounded half away from zero, as the number
;; prints, in both modes; display keeps the system's notation
(list (format #f "~,2f" 0.049) (format #f "~,2f" 0.125) (format #f "~,2f" 2.675) (format #f "~,2f" -1.005))
;=> ("0.05" "0.13" "2.68" "-1.01")
(list (format #f "~,1f" 0.05) (format #f "~,1f" 0.15) (format #f "~,1f" 0.25) (format #f "~,2f" -0.001))
;=> ("0.1" "0.2" "0.3" "-0.00")
(list (format #f "~,0f" 3.7) (format #f "~,3f" 1e-10) (format #f "~,2f" 1/3) (format #f "~,2f" 0) (format #f "~,2f" -5))
;=> ("4." "0.000" "0.33" "0.00" "-5.00")
(list (format #f "~8,2f" 32) (format #f "~6f" 32) (format #f "~4f" 12) (format #f "~1,2f" 4321))
;=> ("   32.00" "    32" "  12" "4321.00")
(list (format #f "~6,3f" 1/3) (format #f "~8,3f" 123.3456) (format #f "~6,3f" 123.3456) (format #f "~2,3f" 123.3456))
;=> (" 0.333" " 123.346" "123.346" "123.346")
(list (format #f "~f" 1.5) (format #f "~f" 0.1) (format #f "~f" 123.456) (format #f "~f" -2.0) (format #f "~f" 1e25) (format #f "~f" 1e-9))
;=> ("1.5" "0.1" "123.456" "-2.0" "1.0e25" "1.0e-9")
(list (format #f "~8,3f" "foo") (format #f "~,2f" 9.999) (format #f "~,1f" 99.96))  ;=> ("     foo" "10.00" "100.0")
;; a complex number has the places on both parts
(list (format #f "~1,2f" (make-rectangular 0. 1.9748)) (format #f "~8,3f" (make-rectangular 1.0 -2.5)))
;=> ("0.00+1.97i" "1.000-2.500i")
(string-length (format #f "~,2f" 1e300))  ;=> 304
0.049                               ;=> +49.0e-3

;; --- exponent notation: ~w,dE ---
(list (format #f "~e" 1500.0) (format #f "~,2e" 1500.0) (format #f "~,3e" 0.000123456) (format #f "~e" -9.999e-5))
;=> ("1.5e3" "1.50e3" "1.235e-4" "-9.999e-5")
(list (format #f "~,1e" 9.99) (format #f "~e" 0.0) (format #f "~e" 12) (format #f "~10,1e" 1234.5))
;=> ("1.0e1" "0.0e0" "1.2e1" "     1.2e3")

;; --- integers with a width, a pad character and a sign ---
(format #f "~5d|~5,'0d|~5d|~@d|~@d" 42 42 -42 5 -5)  ;=> "   42|00042|  -42|+5|-5"
(format #f "~5,'*x|~8,'0b|~4o|~2d" 255 5 8 12345)    ;=> "***ff|00000101|  10|12345"
(format #f "~6d|~@d" 1.5 2.5)       ;=> "  +1.5|+2.5"

;; --- padded text, characters, the other directives ---
(format #f "~10a|~10@a|~5s|" "ab" "ab" "x")           ;=> "ab        |        ab|\"x\"  |"
(format #f "~c~@c" #\a #\b)                          ;=> "a#\\b"
(format #f "x~ty~_z~~~3~")                          ;=> "x	y z~~~~"
(format #f "a~2%b")
;=> "a
;..
;.. b"
;; ~& starts a line unless the last character written ended one
(format #f "~&1~&~&2~&~&~&3~%")
;=> "
;.. 1
;.. 2
;.. 3
;.. "
(format #f "~a~a~&" (string #\newline) "")
;=> "
;.. "
;; ~w writes shared and circular parts with labels, as write-shared does
(define fc (list 'a 'b 'c))
(set-cdr! (cddr fc) fc)
(format #f "~w" fc)                                 ;=> "#0=(a b c . #0#)"
(let ((x (list 1))) (format #f "~w ~s ~5w|" (list x x) (list x x) 'y))  ;=> "(#0=(1) #0#) ((1) (1)) y    |"
;; --- indirection: ~? and ~k ---
(format #f "~a ~? ~a" 'a "~s" '(new) 'test)         ;=> "a new test"
(format #f "~a ~k ~a~%" 3 " ~s ~s " '(2 2) 3)
;=> "3  2 2  3
;.. "
;; --- pretty-printed: ~y ---
(format #f "~y" '(a b))
;=> "(a b)
;.. "
(format #f "~h")                    ;~ ~y pretty-printed  ~? ~k a control string
