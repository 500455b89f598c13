;; Deep non-tail recursion runs on the interpreter's large stack; past its
;; end evaluation reports an error and the prompt comes back.

;; --- deep recursion ---
(define (count-up n) (if (= n 0) 0 (+ 1 (count-up (- n 1)))))
(count-up 100000)                   ;=> 100000
(count-up 1000000)                  ;=> 1000000
(count-up 100000000)                ;error: stack overflow
(+ 1 2)                             ;=> 3
