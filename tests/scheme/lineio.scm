;; Line and block input and output, bytes and binary ports.

(define f (tmpnam))
(define (lines-of port) (let loop ((l (read-line port)) (acc '())) (if (eof-object? l) (reverse acc) (loop (read-line port) (cons l acc)))))
(define nl (string #\newline))

;; --- read-line ---
(call-with-output-file f (lambda (p) (display (string-append "one" nl nl "three  x" nl "last") p)))
(call-with-input-file f lines-of)   ;=> ("one" "" "three  x" "last")
(call-with-output-file f (lambda (p) (display (string-append "a" nl) p)))
(call-with-input-file f lines-of)   ;=> ("a")
(call-with-input-file "io/empty.txt" read-line)   ;=> #[eof]
(lines-of (open-input-string (string-append nl nl)))   ;=> ("" "")
(let ((p (open-input-string (string-append "ab" nl "cd")))) (list (read-line p) (read-char p) (read-line p) (read-line p)))
;=> ("ab" #\c "d" #[eof])
(with-input-from-string (string-append "x y" nl "z") read-line)   ;=> "x y"
(string-length (read-line (open-input-string (make-string 300000 #\q))))   ;=> 300000
(read-line 'p)                      ;error: read-line: Wrong type in arg1 p
(read-line (current-output-port))   ;error: read-line: Wrong type in arg1 (see errobj)

;; --- read-string ---
(define i (open-input-string "abcdef"))
(list (read-string 0 i) (read-string 2 i) (read-string 10 i) (read-string 3 i))   ;=> ("" "ab" "cdef" #[eof])
(call-with-input-file "io/three.txt" (lambda (p) (read-string 100000 p)))   ;=> "abc"
(read-string -1 i)                  ;error: read-string: Argument out of range -1
(read-string 'a i)                  ;error: read-string: Wrong type in arg1 a
(read-string 2 'i)                  ;error: read-string: Wrong type in arg2 i

;; --- write-string ---
(write-string "abcdef")             ;=> abcdef#[unspecified]
(call-with-output-string (lambda (p) (write-string "abcdef" p 2) (write-string "abcdef" p 1 3) (write-string "xy" p 2 2)))
;=> "cdefbc"
(write-string 'a)                   ;error: write-string: Wrong type in arg1 a
(write-string "a" 5)                ;error: write-string: Wrong type in arg2 5
(write-string "abc" (current-output-port) 4)   ;error: write-string: Argument out of range 4
(write-string "abc" (current-output-port) 2 1)   ;error: write-string: Argument out of range 1
(write-string "abc" (current-output-port) 'x)   ;error: write-string: Wrong type in arg3 x
(write-string "abc" (current-output-port) 0 'x)   ;error: write-string: Wrong type in arg4 x
(write-string)                      ;error: write-string: Wrong number of args to ()

;; --- bytes on binary file ports ---
(define o (open-binary-output-file f))
(list (binary-port? o) (textual-port? o) (output-port? o))   ;=> (#t #f #t)
(begin (write-u8 0 o) (write-u8 255 o) (write-bytevector (bytevector 10 20 30 40) o 1 3) (close-port o))
(define bin (open-binary-input-file f))
(list (peek-u8 bin) (read-u8 bin) (read-u8 bin) (u8-ready? bin) (read-bytevector 10 bin) (read-u8 bin) (peek-u8 bin) (read-bytevector 1 bin))
;=> (0 0 255 #t #u8(20 30) #[eof] #[eof] #[eof])
(close-port bin)
(let ((b (make-bytevector 5 9)) (p (open-input-bytevector (bytevector 1 2 3))))
  (list (read-bytevector! b p 1) b (read-bytevector! b p) (read-bytevector! b p 0 0)))
;=> (3 #u8(9 1 2 3 9) #[eof] 0)
(write-u8 256)                      ;error: write-u8: Argument out of range 256
(write-u8 'a)                       ;error: write-u8: Wrong type in arg1 a
(write-u8 1 'p)                     ;error: write-u8: Wrong type in arg2 p
(read-u8 'p)                        ;error: read-u8: Wrong type in arg1 p
(write-bytevector "ab")             ;error: write-bytevector: Wrong type in arg1 (see errobj)
(read-bytevector 2 (current-output-port))   ;error: read-bytevector: Wrong type in arg2 (see errobj)
(read-bytevector! (bytevector 1) (open-input-bytevector (bytevector 1)) 2)   ;error: read-bytevector!: Argument out of range 2
(open-binary-input-file "no/such/file")   ;error: open-binary-input-file: Could not open file "no/such/file"
;; A character is a byte: the character procedures read binary ports too.
(call-with-input-file f (lambda (p) (list (read-u8 p) (char->integer (read-char p)))))   ;=> (0 255)

;; --- char-ready? ---
(list (char-ready? (open-input-string "")) (call-with-input-file "io/three.txt" char-ready?))   ;=> (#t #t)
(char-ready? (current-output-port))   ;error: char-ready?: Wrong type in arg1 (see errobj)

;; --- with-output-to-file, with-input-from-file ---
(with-output-to-file f (lambda () (display "written") (write '(1 "two")) 'value))   ;=> value
(current-output-port)               ;=> #[output-port 1]
(with-input-from-file f (lambda () (list (read) (read) (read))))   ;=> (written (1 "two") #[eof])
(with-input-from-file f read-line)   ;=> "written(1 \"two\")"
(with-input-from-file "no/such/file" read)   ;error: with-input-from-file: Could not open file "no/such/file"
(with-output-to-file 5 read)        ;error: with-output-to-file: Wrong type in arg1 5
(with-output-to-file f 5)           ;error: with-output-to-file: Wrong type in arg2 5
(with-input-from-file f (lambda () (car 1)))   ;error: car: Wrong type in arg1 1
(current-input-port)                ;=> #[input-port 0]
(delete-file f)
