;; Inputs the fuzzers found faults with, each kept as a row.

;; --- a typed cell where code expects a pair (read past a string's bytes) ---
("" . "")                       ;error: Wrong number of args to ""
(+ . "ab")                      ;error: Wrong number of args to #[primitive-procedure +]
(+ 1 . "abc")                   ;error: Wrong number of args to #[primitive-procedure +]
(list 1 2 . #(1 2 3))           ;error: Wrong number of args to #[primitive-procedure list]
((lambda (x) x) . "abc")        ;error: Wrong number of args to #[CLOSURE (x) x]
(car . car)                     ;error: Wrong number of args to #[primitive-procedure car]
(quote . "abc")                 ;error: quote: Wrong type in arg1 (see errobj)
(if . "abc")                    ;error: if: Wrong type in arg1 (see errobj)
(begin 1 . "ab")                ;error: begin: Wrong type in arg1 (see errobj)
(lambda . "ab")                 ;error: lambda: Wrong type in arg1 (see errobj)
(let . "ab")                    ;error: let: Wrong type in arg1 (see errobj)
(cond . "x")                    ;error: cond: Wrong type in arg1 (see errobj)
(case 1 . "x")                  ;error: case: Wrong type in arg1 (see errobj)
(and 1 . "x")                   ;error: and: Wrong type in arg1 (see errobj)
(set! x . "a")                  ;error: set!: Wrong type in arg1 (see errobj)
(do ((i 0 . "s")) ((= i 1) i))  ;error: do: Wrong type in arg1 (see errobj)
(+ 1 2)                         ;=> 3

;; --- a lambda expression evaluated again once its body is memoized ---
(define (make-getter) (lambda () car))
(list (procedure? ((make-getter))) (procedure? ((make-getter))))  ;=> (#t #t)

;; --- a let* whose name is a list, over a value that is a cell ---
(let*(((d()())536870913))a)         ;error: let*: Wrong type in arg1 (see errobj)
