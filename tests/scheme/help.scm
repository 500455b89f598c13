;; (help) and (apropos "text").

;; --- the topics, the turtle's among them ---
(help)                              ;~ Help topics: (help 'TOPIC) shows one.
(help)                              ;~ lists     the list library (SRFI 1) and sorting
(help)                              ;~ (help-gr)          graphics: the screen
(help)                              ;~ (help-turtlegr)    the turtle and its drawing procedures
(help 'testing)                     ;~ (test-assert [name] expr)  (test-equal [name] expected expr)
(help "format")                     ;~ ~w,dF   fixed point with d places
(help 'nosuch)                      ;error: help: no help topic; (help) lists them: nosuch
(help 5)                            ;error: help: Wrong type in arg1 5

;; --- apropos: the bound names containing the text, in order, in columns ---
(apropos "string-t")
;=> string-tokenize    string-trim        string-trim-both   string-trim-right
;.. #t
(apropos 'CAR+)
;=> car+cdr
;.. #t
(define my-own-apropos-probe 1)     ;=> #[unspecified]
(apropos "apropos-probe")
;=> my-own-apropos-probe
;.. #t
;; special forms are names too
(apropos "lambda")                  ;~ case-lambda
(apropos "no-such-name-anywhere")   ;=> #t
(apropos 5)                         ;error: apropos: Wrong type in arg1 5
