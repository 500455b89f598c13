;; String and bytevector ports, and the current ports the with- procedures set.
;; (sessions/strports_gc.py: the collector closes the dropped ones.)

;; --- output string ports ---
(define o (open-output-string))
o                                   ;=> #[output-port string]
(list (port? o) (output-port? o) (input-port? o) (textual-port? o) (binary-port? o))  ;=> (#t #t #f #t #f)
(get-output-string o)               ;=> ""
(begin (write '(a "b\\c" #\c 1.5 #(1)) o) (display " d" o) (write-char #\e o) (newline o) (get-output-string o))
;=> "(a \"b\\\\c\" #\\c +1.5 #(1)) de
;.. "
(begin (display 12 o) (get-output-string o))   ;~ de
(get-output-string (current-output-port))   ;error: get-output-string: Wrong type in arg1 (see errobj)
(get-output-string (open-input-string "x"))   ;error: get-output-string: Wrong type in arg1 (see errobj)
(get-output-string (open-output-bytevector))   ;error: get-output-string: Wrong type in arg1 (see errobj)
(let ((p (open-output-string))) (write-string (make-string 100000 #\x) p) (string-length (get-output-string p)))
;=> 100000

;; --- input string ports ---
(define i (open-input-string "(1 2) foo bar"))
i                                   ;=> #[input-port string]
(list (read i) (read-char i) (peek-char i) (read-char i) (read i) (read i))
;=> ((1 2) #\space #\f #\f oo bar)
(list (read i) (read-char i) (peek-char i) (char-ready? i))   ;=> (#[eof] #[eof] #[eof] #t)
(let ((e (open-input-string ""))) (list (read-char e) (read e) (read-line e) (read-string 3 e)))   ;=> (#[eof] #[eof] #[eof] #[eof])
(let* ((s (string #\a #\b)) (p (open-input-string s))) (string-set! s 0 #\z) (read-char p))  ;=> #\a
(open-input-string 'x)              ;error: open-input-string: Wrong type in arg1 x
(let ((p (open-input-string "abcdef"))) (read-char p) (list (file-position p) (file-set-position p 4) (read-char p)))
;=> (1 #t #\e)

;; A collection while reading keeps the port the reader reads.
(define vtext (with-output-to-string (lambda () (write (make-vector 200000 'abc)))))
(vector-length (read (open-input-string vtext)))   ;=> 200000
(string-length (read-line (open-input-string (make-string 3000000 #\a))))   ;=> 3000000

;; Newlines read from a string port are not lines of the file being loaded.
(load "load/string-port-lines.scm")
;~ "load/string-port-lines.scm", line 3: ERROR: list: end of file in
got                                 ;=> (a 2)

;; --- closed string ports ---
(define c (open-output-string))
(display "kept" c)
(close-port c)
c                                   ;=> #[output-port closed]
(list (port? c) (output-port? c) (output-port-open? c))   ;=> (#t #t #f)
(get-output-string c)               ;error: get-output-string: Wrong type in arg1 (see errobj)
(write 1 c)                         ;error: write: Wrong type in arg2 (see errobj)
(define ci (open-input-string "abc"))
(close-input-port ci)
(read-char ci)                      ;error: read-char: Wrong type in arg1 (see errobj)
(close-port ci)                     ;=> #[unspecified]

;; --- with-output-to-string, call-with-output-string, with-input-from-string ---
(with-output-to-string (lambda () (display "a") (write "b") (newline) (write-char #\c)))
;=> "a\"b\"
;.. c"
(call-with-output-string (lambda (p) (write 'sym p) (display 42 p)))   ;=> "sym42"
(with-input-from-string "1 (2) x" (lambda () (list (read) (read) (read-char) (read) (read))))
;=> (1 (2) #\space x #[eof])
(with-output-to-string (lambda () (display (with-output-to-string (lambda () (display "inner")))) (display "outer")))
;=> "innerouter"
(list (current-input-port) (current-output-port))   ;=> (#[input-port 0] #[output-port 1])
(with-output-to-string (lambda () (write (current-output-port))))   ;=> "#[output-port string]"
(with-output-to-string 5)           ;error: with-output-to-string: Wrong type in arg1 5
(call-with-output-string 'p)        ;error: call-with-output-string: Wrong type in arg1 p
(with-input-from-string 5 read)     ;error: with-input-from-string: Wrong type in arg1 5
(with-input-from-string "1" 5)      ;error: with-input-from-string: Wrong type in arg2 5
;; An error inside takes the console's ports back; so does a continuation,
;; and one that re-enters the thunk finds its string port again.
(with-output-to-string (lambda () (car 1)))   ;error: car: Wrong type in arg1 1
(current-output-port)               ;=> #[output-port 1]
(call-with-current-continuation (lambda (k) (with-output-to-string (lambda () (display "lost") (k 'out)))))
;=> out
(begin (display "seen") 1)          ;=> seen1
(define saved #f)
(define n 0)
(define s (with-output-to-string (lambda () (display "x") (call-with-current-continuation (lambda (k) (set! saved k))) (display n))))
s                                   ;=> "x0"
(if (< n 2) (begin (set! n (+ n 1)) (saved #f)))
s                                   ;=> "x01"
(current-output-port)               ;=> #[output-port 1]

;; A raise caught by a guard outside takes the guard's ports back; a
;; handler runs where the raise was, with its ports.
(guard (e (#t (list e (current-output-port)))) (with-output-to-string (lambda () (display 1) (raise 'x))))
;=> (x #[output-port 1])
(guard (e (#t (current-input-port))) (with-input-from-string "" (lambda () (car 1))))   ;=> #[input-port 0]
(with-output-to-string (lambda () (display (guard (e (#t (current-output-port))) (with-output-to-file (tmpnam) (lambda () (raise 1)))))))
;=> "#[output-port string]"
(with-exception-handler (lambda (e) (write (current-output-port)) 2) (lambda () (with-output-to-string (lambda () (display (raise-continuable 'c))))))
;=> "#[output-port string]2"
(current-output-port)               ;=> #[output-port 1]

;; --- parameterize takes the current-port procedures as parameters ---
(define po (open-output-string))
(parameterize ((current-output-port po)) (display "in") (write (current-output-port)))
(list (get-output-string po) (current-output-port))   ;=> ("in#[output-port string]" #[output-port 1])
(parameterize ((current-input-port (open-input-string "42 x"))) (list (read) (read)))   ;=> (42 x)
(call-with-current-continuation (lambda (k) (parameterize ((current-output-port po)) (k (current-output-port)))))
;=> #[output-port string]
(current-output-port)               ;=> #[output-port 1]
(parameterize ((current-output-port 5)) 1)   ;error: parameterize: Wrong type in arg2 5
(parameterize ((current-input-port po)) 1)   ;error: parameterize: Wrong type in arg2 (see errobj)

;; --- the printer's guards on a string port ---
(define deep (let loop ((k 0) (x '())) (if (= k 100000) x (loop (+ k 1) (list x)))))
(string-length (with-output-to-string (lambda () (write deep))))   ;=> 200002
(define ring (list 1 2))
(set-cdr! (cdr ring) ring)
(define rp (open-output-string))
;; Past the size of the longest string the write is refused; the port
;; keeps what fitted.
(write ring rp)                     ;error: write: Could not allocate 268443648
(file-position rp)                  ;=> 268435456

;; --- bytevector ports ---
(define b (open-output-bytevector))
b                                   ;=> #[output-port bytevector]
(list (textual-port? b) (binary-port? b))   ;=> (#f #t)
(begin (write-u8 1 b) (write-u8 255 b) (write-bytevector (bytevector 7 8 9) b 1) (write-bytevector (bytevector 4 5 6) b 0 1) (get-output-bytevector b))
;=> #u8(1 255 8 9 4)
(get-output-bytevector (open-output-string))   ;error: get-output-bytevector: Wrong type in arg1 (see errobj)
(define bi (open-input-bytevector (bytevector 1 2 3 4 5)))
(list (read-u8 bi) (peek-u8 bi) (read-u8 bi) (u8-ready? bi) (read-bytevector 2 bi) (read-bytevector 5 bi) (read-bytevector 1 bi) (read-u8 bi))
;=> (1 2 2 #t #u8(3 4) #u8(5) #[eof] #[eof])
(open-input-bytevector "ab")        ;error: open-input-bytevector: Wrong type in arg1 (see errobj)
(read-char (open-input-bytevector (bytevector 65)))   ;=> #\A

