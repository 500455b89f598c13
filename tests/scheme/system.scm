;; System, file-system and time procedures.

;; --- system ---
(system "exit 3")                         ;=> 3
(system "true")                           ;=> 0
(system "kill -9 $$")                     ;=> 137
(system "")                               ;=> 0
(begin (display "before ") (system "printf after"))  ;=> before after0
(system 'ls)                              ;error: system: Wrong type in arg1 ls

;; --- getenv ---
(getenv "KAV_LINE_EDIT")                  ;=> "0"
(string? (getenv "PATH"))                 ;=> #t
(getenv "KAV_NO_SUCH_VARIABLE_SET")       ;=> #f
(getenv 5)                                ;error: getenv: Wrong type in arg1 5

;; --- software-type ---
(eq? (software-type) 'unix)               ;=> #t

;; --- tmpnam, rename-file, delete-file ---
(define t (tmpnam))
(string? t)                               ;=> #t
(define (empty-file? name)
  (let* ((p (open-input-file name)) (c (read-char p)))
    (close-input-port p)
    (eof-object? c)))
(empty-file? t)                           ;=> #t
(let ((t2 (tmpnam))) (delete-file t2) (string=? t t2))  ;=> #f
(define u (string-append t ".moved"))
(rename-file t u)                         ;=> #t
(rename-file t u)                         ;=> #f
(empty-file? u)                           ;=> #t
(delete-file u)                           ;=> #t
(delete-file u)                           ;=> #f
(begin (delete-file u) (perror "gone"))   ;~ gone: No such file or directory
(delete-file 5)                           ;error: delete-file: Wrong type in arg1 5
(rename-file 5 "a")                       ;error: rename-file: Wrong type in arg1 5
(rename-file "a" 5)                       ;error: rename-file: Wrong type in arg2 5
;; a directory is not a file
(define d (tmpnam))
(delete-file d)                           ;=> #t
(system (string-append "mkdir " d))       ;=> 0
(delete-file d)                           ;=> #f

;; --- chdir ---
(let ((p (open-output-file (string-append d "/rel.txt"))))
  (write '(found it) p)
  (close-output-port p))
(chdir d)                                 ;=> #t
(let* ((p (open-input-file "rel.txt")) (x (read p))) (close-input-port p) x)  ;=> (found it)
(delete-file "rel.txt")                   ;=> #t
(chdir "/")                               ;=> #t
(system (string-append "rmdir " d))       ;=> 0
(chdir d)                                 ;=> #f
(chdir 5)                                 ;error: chdir: Wrong type in arg1 5

;; --- clocks ---
internal-time-units-per-second           ;=> 18
(define r0 (get-internal-run-time))
(define (spin n) (if (> n 0) (spin (- n 1))))
(let loop () (if (> (get-internal-run-time) r0) 'grew (begin (spin 10000) (loop))))  ;=> grew
(define w0 (get-internal-real-time))
(>= w0 0)                                 ;=> #t
(system "sleep 0.3")                      ;=> 0
(> (get-internal-real-time) w0)           ;=> #t

;; --- get-decoded-time ---
(define now (get-decoded-time))
(vector-length now)                       ;=> 9
(define (in-range? i lo hi) (and (<= lo (vector-ref now i)) (<= (vector-ref now i) hi)))
(map in-range? '(0 1 2 3 4 6 7) '(0 0 0 1 0 0 0) '(60 59 23 31 11 6 365))  ;=> (#t #t #t #t #t #t #t)
(= (vector-ref now 4) (- (system "exit $(date +%-m)") 1))           ;=> #t
(= (vector-ref now 5) (system "exit $(( $(date +%Y) - 1900 ))"))    ;=> #t
(= (vector-ref now 6) (system "exit $(date +%w)"))                   ;=> #t

;; --- command-line ---
(equal? (command-line) (program-arguments))   ;=> #t
(cadr (command-line))                     ;=> "--transcript"

;; --- get-environment-variable, get-environment-variables ---
(get-environment-variable "KAV_LINE_EDIT")  ;=> "0"
(get-environment-variable "KAV_NO_SUCH_VARIABLE_SET")  ;=> #f
(get-environment-variable 'path)          ;error: get-environment-variable: Wrong type in arg1 path
(assoc "KAV_LINE_EDIT" (get-environment-variables))  ;=> ("KAV_LINE_EDIT" . "0")
(let loop ((l (get-environment-variables)))
  (cond ((null? l) 'all-pairs-of-strings)
        ((and (string? (caar l)) (string? (cdar l))
              (equal? (get-environment-variable (caar l)) (cdar l)))
         (loop (cdr l)))
        (else (car l))))                  ;=> all-pairs-of-strings
(get-environment-variables 1)             ;error: Wrong number of args to #[primitive-procedure get-environment-variables]

;; --- current-second, current-jiffy, jiffies-per-second ---
(inexact? (current-second))               ;=> #t
;; the seconds of the minute agree with the calendar clock's
(let* ((t (vector-ref (get-decoded-time) 0))
       (s (current-second))
       (d (- (- (floor s) (* 60 (floor (/ s 60)))) t)))
  (if (memv d '(0.0 1.0 -59.0)) 'agree d))  ;=> agree
(jiffies-per-second)                      ;=> 1000
(exact? (current-jiffy))                  ;=> #t
(let ((j (current-jiffy))) (system "sleep 0.05") (>= (- (current-jiffy) j) 50))  ;=> #t
(let ((j (current-jiffy))) (<= 0 j))      ;=> #t

;; --- call/cc ---
(call/cc (lambda (k) (+ 1 (k 42))))       ;=> 42
(+ 1 (call/cc (lambda (k) 1)))            ;=> 2
(define saved #f)
(define count 0)
(begin (call/cc (lambda (k) (set! saved k))) (set! count (+ count 1)) (if (< count 3) (saved #f)) count)  ;=> 3
(call/cc 5)                               ;error: apply: Wrong type in arg1 5
