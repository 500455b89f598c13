;; Symbols: symbol=?.

;; --- symbol=? ---
(list (symbol=? 'a 'a) (symbol=? 'a 'a 'a) (symbol=? 'a 'b) (symbol=? 'if 'if 'if))  ;=> (#t #t #f #t)
(symbol=? 'a "a")                   ;error: symbol=?: Wrong type in arg2 (see errobj)
;; the first difference ends the call, as in the number comparisons
(symbol=? 'a 'b 5)                  ;=> #f
