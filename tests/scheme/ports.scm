;; Ports: the port tests, the console ports, opening and closing, reading
;; and writing bytes, positioning, call-with-input-file and its pair,
;; call-with-port and file-exists?.

(define scratch (tmpnam))
(define scratch2 (tmpnam))
(delete-file scratch2)              ;; tmpnam makes the file; this one must not exist

;; --- port tests and the console ports ---
(current-input-port)                ;=> #[input-port 0]
(current-output-port)               ;=> #[output-port 1]
(list (input-port? (current-input-port)) (output-port? (current-input-port)))   ;=> (#t #f)
(list (input-port? (current-output-port)) (output-port? (current-output-port))) ;=> (#f #t)
(list (input-port? 5) (output-port? "p") (input-port? '()))                     ;=> (#f #f #f)
(list (eof-object? (read-char (open-input-file "io/empty.txt"))) (eof-object? 5) (eof-object? '()))
;=> (#t #f #f)

;; --- read-char, peek-char and positions ---
(define p (open-input-file "io/three.txt"))
p                                   ;~ #[input-port
(file-position p)                   ;=> 0
(list (peek-char p) (read-char p) (read-char p))   ;=> (#\a #\a #\b)
(file-position p)                   ;=> 2
(list (read-char p) (read-char p) (read-char p) (peek-char p))   ;=> (#\c #[eof] #[eof] #[eof])
(file-set-position p 1)             ;=> #t
(read-char p)                       ;=> #\b
(file-set-position p -4)            ;=> #f
(file-set-position p 'x)            ;error: file-set-position: Wrong type in arg2 x
(file-set-position 5 1)             ;error: file-set-position: Wrong type in arg1 5
(file-position 'p)                  ;error: file-position: Wrong type in arg1 p

;; --- read-string! ---
(define s (make-string 2 #\-))
(file-set-position p 0)             ;=> #t
(list (read-string! s p) s)         ;=> (2 "ab")
(list (read-string! s p) s)         ;=> (1 "cb")
(read-string! s p)                  ;=> 0
(read-string! "" p)                 ;=> 0
(read-string! 5 p)                  ;error: read-string!: Wrong type in arg1 5
(read-string! 5 'x)                 ;error: read-string!: Wrong type in arg2 x

;; --- closing ---
(close-input-port p)                ;=> #[unspecified]
p                                   ;=> #[input-port closed]
(input-port? p)                     ;=> #t
(read-char p)                       ;error: read-char: Wrong type in arg1 (see errobj)
(peek-char p)                       ;error: peek-char: Wrong type in arg1 (see errobj)
(file-position p)                   ;error: file-position: Wrong type in arg1 (see errobj)
(close-input-port p)                ;=> #[unspecified]
(close-io-port 5)                   ;error: close-input-port: Wrong type in arg1 5
(close-output-port 'x)              ;error: close-input-port: Wrong type in arg1 x
(define q (open-output-file scratch))
(close-input-port q)                ;=> #[unspecified]
q                                   ;=> #[output-port closed]
(write 1 q)                         ;error: write: Wrong type in arg2 (see errobj)

;; --- argument checks of the output procedures ---
(write-char 1 'x)                   ;error: write-char: Wrong type in arg2 x
(write-char 1)                      ;error: write-char: Wrong type in arg1 1
(newline 'x)                        ;error: newline: Wrong type in arg1 x
(force-output 5)                    ;error: force-output: Wrong type in arg1 5
(display 1 (current-input-port))    ;error: display: Wrong type in arg2 (see errobj)
(read-char (current-output-port))   ;error: read-char: Wrong type in arg1 (see errobj)
(display "x" (current-output-port)) ;=> x#[unspecified]
(begin (write-char #\y) (newline) (force-output) 'z)
;=> y
;.. z

;; --- writing a file and reading it back ---
(define o (open-output-file scratch))
(begin (write "a\"b" o) (display " " o) (write #\x o) (newline o)
       (write '(1 (2 . 3) #(4) "s") o) (write-char #\space o) (display "d" o)
       (write (string #\a (integer->char 0) #\b) o)
       (close-output-port o))
(define i (open-input-file scratch))
(list (read i) (read i) (read i) (read i))   ;=> ("a\"b" #\x (1 (2 . 3) #(4) "s") d)
(peek-char i)                       ;=> #\"
(file-position i)                   ;=> 33
(let ((s (read i))) (list (string-length s) (char->integer (string-ref s 1))))   ;=> (3 0)
(read i)                            ;=> #[eof]

;; A position past the fixnum range is refused rather than wrapped.
(define far (open-output-file scratch))
(file-set-position far 536870911)   ;=> #t
(write-char #\z far)
(file-position far)                 ;~ ERROR: file-position: numerical overflow #[output-port
(close-output-port far)

;; --- input-output ports ---
(call-with-output-file scratch (lambda (port) (display "abc" port)))
(define io (open-io-file scratch))
io                                  ;~ #[input-output-port
(list (input-port? io) (output-port? io))   ;=> (#t #t)
(read-char io)                      ;=> #\a
(file-set-position io 1)            ;=> #t
(write-char #\X io)
(file-set-position io 0)            ;=> #t
(list (read-char io) (read-char io) (read-char io) (read-char io))   ;=> (#\a #\X #\c #[eof])
(close-io-port io)
io                                  ;=> #[input-output-port closed]

;; --- opening ---
(open-input-file 5)                 ;error: open-input-file: Wrong type in arg1 5
(open-output-file 'x)               ;error: open-output-file: Wrong type in arg1 x
(open-input-file "io/no-such-file") ;error: open-input-file: Could not open file "io/no-such-file"
(open-io-file "io/no-such-file")    ;error: open-io-file: Could not open file "io/no-such-file"
(open-input-file "io/no-such-file") ;error: No such file or directory

;; --- call-with-input-file and call-with-output-file ---
(call-with-output-file scratch (lambda (port) (write 'hello port) 'done))   ;=> done
(call-with-input-file scratch read) ;=> hello
(call-with-input-file scratch (lambda (port) port))   ;=> #[input-port closed]
(call-with-output-file 5 car)       ;error: call-with-output-file: Wrong type in arg1 5
(call-with-input-file scratch 5)    ;error: call-with-input-file: Wrong type in arg2 5
(call-with-output-file scratch2 5)  ;error: call-with-output-file: Wrong type in arg2 5
(open-input-file scratch2)          ;~ Could not open file
(call-with-input-file "io/no-such-file" read)   ;error: open-input-file: Could not open file "io/no-such-file"

(define f (tmpnam))

;; --- port predicates ---
(list (port? (current-input-port)) (port? 5) (textual-port? (current-output-port)) (binary-port? "p"))   ;=> (#t #f #t #f)
(list (input-port-open? (current-input-port)) (output-port-open? (current-input-port)) (output-port-open? (current-output-port)))
;=> (#t #f #t)
(define cp (open-input-file f))
(close-port cp)
(list (input-port? cp) (input-port-open? cp) (close-port cp))   ;=> (#t #f #[unspecified])
(input-port-open? 5)                ;error: input-port-open?: Wrong type in arg1 5
(output-port-open? 'x)              ;error: output-port-open?: Wrong type in arg1 x
(close-port 5)                      ;error: close-port: Wrong type in arg1 5
(list (eof-object) (eof-object? (eof-object)))   ;=> (#[eof] #t)

;; --- current-error-port, flush-output-port ---
(current-error-port)                ;=> #[output-port 2]
(begin (display "to the error stream" (current-error-port)) (flush-output-port (current-error-port)) 'done)
;~ to the error stream
(close-port (current-error-port))
(output-port-open? (current-error-port))   ;=> #f
(display "still there" (current-error-port))   ;error: display: Wrong type in arg2 (see errobj)
(flush-output-port)                 ;=> #[unspecified]
(flush-output-port (current-input-port))   ;error: flush-output-port: Wrong type in arg1 (see errobj)

;; --- call-with-port ---
(define cwp (open-input-string "datum"))
(list (call-with-port cwp read) (input-port-open? cwp))   ;=> (datum #f)
(call-with-port 5 read)             ;error: call-with-port: Wrong type in arg1 5
(call-with-port (open-input-string "") 5)   ;error: call-with-port: Wrong type in arg2 5

;; --- file-exists? ---
(list (file-exists? f) (file-exists? "io") (file-exists? "no/such/file"))   ;=> (#t #t #f)
(file-exists? 'f)                   ;error: file-exists?: Wrong type in arg1 f
(list (delete-file f) (file-exists? f))   ;=> (#t #f)

;; --- closing the console ports ---
;; The loop and the reports keep the standard streams; the closed port
;; refuses output, and a closed console input port ends the loop.
(list (delete-file scratch) (delete-file scratch2))   ;=> (#t #f)
(close-output-port (current-output-port))   ;=> #[unspecified]
(current-output-port)               ;=> #[output-port closed]
(display 1)                         ;error: display: Wrong type in arg2 (see errobj)
(newline)                           ;error: newline: Wrong type in arg1 (see errobj)
(close-input-port (current-input-port))     ;=> #[unspecified]
'not-read                           ;=> <no output: kav stopped early>
