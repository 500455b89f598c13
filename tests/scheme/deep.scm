;; Deep non-tail recursion runs on the interpreter's large stack; past its
;; end evaluation reports an error and the prompt comes back.

;; --- deep recursion ---
(define (count-up n) (if (= n 0) 0 (+ 1 (count-up (- n 1)))))
(count-up 100000)                   ;=> 100000
(count-up 1000000)                  ;=> 1000000
;; the report still has room to print its expression and scope
(count-up 100000000)
;~ ERROR: stack overflow
;.. ; in expression: (... #@count-up (#@- #@0+0 1))
;.. ; in scope:
;..;   (n)
(+ 1 2)                             ;=> 3
(define (wrapped n) (if (= n 0) 0 (car (list (wrapped (- n 1))))))
(wrapped 1000000)                   ;=> 0
(wrapped 100000000)                 ;error: stack overflow
(count-up 100000000)                ;error: stack overflow
(count-up 1000)                     ;=> 1000

;; --- a guard takes a stack overflow, and the program goes on with its stack ---
;; (the sanitizer build may warn of the deep stack a jump leaves)
(define (deep n) (+ 1 (deep (+ n 1))))
(define (catch thunk) (guard (e ((error-object? e) (list (error-object-message e) (error-object-irritants e)))) (thunk)))
(catch (lambda () (deep 0)))                                ;~ ("stack overflow" ())
(catch (lambda () (deep 0)))                                ;~ ("stack overflow" ())
(+ 1 2)                                                     ;=> 3
;; the handlers and after thunks of an overflow have room to run
(guard (e (#t (error-object-message e)))
  (dynamic-wind (lambda () #f) (lambda () (deep 0)) (lambda () (display "after "))))   ;=> after "stack overflow"
(call/cc (lambda (k) (with-exception-handler (lambda (e) (k 'esc)) (lambda () (deep 0)))))   ;=> esc
(with-exception-handler (lambda (e) (display "handled ") 'ignored) (lambda () (deep 0)))
;~ handled
(define (deep-handler e) (+ 1 (deep-handler e)))
(call/cc (lambda (k) (with-exception-handler deep-handler (lambda () (deep 0)))))   ;~ ERROR: stack overflow
(+ 1 2)                                                     ;=> 3
(load "errors/three-deep.scm")                              ;=> #t
(deep-in-file 0)                                            ;~ ;   in deep-in-file at errors/three-deep.scm:20
