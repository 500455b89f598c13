;; Error reports, errobj and the handler variables the top level runs.

(car "abc")                         ;error: car: Wrong type in arg1 (see errobj)
errobj                              ;=> "abc"
(car 5)
;=> ERROR: car: Wrong type in arg1 5
(vector-ref (vector 1 2) 5)         ;error: vector-ref: Argument out of range 5

;; --- handlers run before the report ---
(define arithmetic-error (lambda () (display "arith handler")))
(vector-ref (vector 1 2) 5)
;=> arith handler
;.. ERROR: vector-ref: Argument out of range 5
(+ 536870911 1)
;=> arith handler
;.. ERROR: +: numerical overflow -536870912
(define arithmetic-error #f)
(define could-not-open (lambda () (display "open handler")))
(open-input-file "no/such/file")
;=> open handler
;.. ERROR: No such file or directory
;.. ERROR: open-input-file: Could not open file "no/such/file"
(define could-not-open 0)
(define user-interrupt (lambda () (display "never")))
(+ 1 2)                             ;=> 3

;; --- a handler that fails reports its own error ---
(define could-not-open (lambda () (car 7)))
(open-input-file "no/such/file")
;=> ERROR: car: Wrong type in arg1 7
;..
;.. ERROR: No such file or directory
;.. ERROR: open-input-file: Could not open file "no/such/file"
(define could-not-open #f)
(define out-of-storage (lambda () (display "once") (make-string 280000000)))
(make-string 300000000)
;=> once
;.. ERROR: string: Could not allocate 280000001
;..
;.. ERROR: string: Could not allocate 300000001
errobj                              ;=> 300000001
(define out-of-storage #f)
(define arithmetic-error (lambda () (vector-ref (vector) 1)))
(vector-ref (vector 1 2) 5)
;=> ERROR: vector-ref: Argument out of range 1
;..
;.. ERROR: vector-ref: Argument out of range 5
(define arithmetic-error #f)

;; --- perror and set-errno! ---
(set-errno! 2)                      ;=> #[unspecified]
(perror "probe")
;=> probe: No such file or directory
;.. #[unspecified]
(set-errno! 0)
(perror "quiet")                    ;=> #[unspecified]
(perror 5)                          ;error: perror: Wrong type in arg1 5

;; --- warnings ---
)                                   ;warning: unexpected ")"
