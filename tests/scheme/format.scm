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
(format #t "abc~q" 1)               ;error: format: unknown directive #\q
(format #t "ab~a~a" 1)              ;error: format: no argument for directive #\a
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
;=> ERROR: format: no argument for directive #\a
