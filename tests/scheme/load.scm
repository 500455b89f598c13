;; Loading source files.

(load "load/no-such-file.scm")      ;=> #f
(try-load "load/no-such-file.scm")  ;=> #f
(load 5)                            ;error: load: Wrong type in arg1 5
(load "load/positions.scm")         ;=> #t
seen-path                           ;=> "load/positions.scm"
seen-line                           ;=> 2
inner-path                          ;=> "load/inner.scm"
nested-result                       ;=> #t
after-nested                        ;=> ("load/positions.scm" 5)
*load-pathname*                     ;=> #f
(load "load/third-line-fails.scm")
;=> "load/third-line-fails.scm", line 3: ERROR: car: Wrong type in arg1 1
loaded-b                            ;=> 2
(defined? loaded-c)                 ;=> #f
*load-pathname*                     ;=> #f
