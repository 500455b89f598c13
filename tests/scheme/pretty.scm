;; pretty-print and pp: data and code laid out within 79 columns.

;; --- what fits is written flat, as write writes it ---
(pretty-print '(a "b" #\c 1.5))
;=> (a "b" #\c +1.5)
;.. #[unspecified]
(pp 'sym)
;=> sym
;.. #[unspecified]
(pp '(1 . 2))
;=> (1 . 2)
;.. #[unspecified]

;; the lines of what pp writes, each after a bar, so their indentation shows
(define (show x)
  (for-each (lambda (l) (display "|") (display l) (newline))
            (string-split (with-output-to-string (lambda () (pp x))) #\newline)))

;; --- code: bodies indented by two, arguments lined up ---
(show '(define (long-function-name-here argument-one argument-two) (let loop ((i 0) (acc '())) (if (> i argument-one) (reverse acc) (loop (+ i 1) (cons (* i argument-two) acc))))))
;=> |(define (long-function-name-here argument-one argument-two)
;.. |  (let loop ((i 0) (acc (quote ())))
;.. |    (if (> i argument-one)
;.. |        (reverse acc)
;.. |        (loop (+ i 1) (cons (* i argument-two) acc)))))
;.. |
;.. #[unspecified]
(show '(let ((x 1) (y 2)) (display "hello world, this is a long string") (newline) (+ x y x y x y x y x)))
;=> |(let ((x 1) (y 2))
;.. |  (display "hello world, this is a long string")
;.. |  (newline)
;.. |  (+ x y x y x y x y x))
;.. |
;.. #[unspecified]

;; --- data: lists of atoms fill their lines, others take one line each ---
(show (iota 40))
;=> |(0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28
;.. | 29 30 31 32 33 34 35 36 37 38 39)
;.. |
;.. #[unspecified]
(show '((alpha . 1) (beta . 2) (gamma . 3) (delta . 4) (epsilon . 5) (zeta . 6) (eta . 7) (theta . 8)))
;=> |((alpha . 1)
;.. | (beta . 2)
;.. | (gamma . 3)
;.. | (delta . 4)
;.. | (epsilon . 5)
;.. | (zeta . 6)
;.. | (eta . 7)
;.. | (theta . 8))
;.. |
;.. #[unspecified]
(show (list->vector (iota 30)))
;=> |#(0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28
;.. |  29)
;.. |
;.. #[unspecified]
(show (list (make-string 70 #\a) (make-string 70 #\b)))
;=> |("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
;.. | "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb")
;.. |
;.. #[unspecified]

;; --- every line within the width, to a port ---
(define nested (let loop ((i 0)) (if (= i 12) '() (list i (loop (+ i 1)) 'x i))))
(define text (with-output-to-string (lambda () (pretty-print nested))))
(let loop ((lines (string-split text #\newline)) (ok #t))
  (if (null? lines) ok (loop (cdr lines) (and ok (<= (string-length (car lines)) 79)))))
;=> #t
(equal? (read (open-input-string text)) nested)   ;=> #t
(call-with-output-string (lambda (p) (pp '(a) p)))
;=> "(a)
;.. "
;; a deep nesting is written, one level beside the next
(define deep (let loop ((i 0) (x '())) (if (= i 200000) x (loop (+ i 1) (list x)))))
(string-length (with-output-to-string (lambda () (pp deep))))  ;=> 400003
(pp 1 2)                            ;error: pretty-print: Wrong type in arg2 2
