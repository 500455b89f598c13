;; modes: dialect r7rs
;; Entering R7RS mode: import and define-library turn it on, and a failed
;; import changes nothing. The r7rs run starts in the mode (--r7rs).

;; --- before any import ---
(r7rs-mode?)                                 ;=> #f
;r7rs=> #t
(and (memq 'r7rs (features)) #t)             ;=> #t

;; --- unknown libraries and malformed import sets ---
(import (scheme nosuch))                     ;error: import: unknown library (scheme nosuch)
(import (srfi 13))                           ;error: import: unknown library (srfi 13)
(import (scheme base) (kav))                 ;error: import: unknown library (kav): no kav.sld or .scm in "."
(import (only (scheme base) 5))              ;error: import: malformed import set (only (scheme base) 5)
(import (prefix (scheme base)))              ;error: import: malformed import set (prefix (scheme base))
(import (rename (scheme base) (car)))        ;error: import: malformed import set (rename (scheme base) (car))
(import (scheme "base"))                     ;error: import: malformed import set (scheme "base")
(import 5)                                   ;error: import: malformed import set 5
(import (rename (scheme base) (car kar) (nosuch x)))
;error: import: not a global binding, cannot rename nosuch
(import (rename (scheme base) (if when-true)))  ;error: import: a special form cannot be renamed if
(guard (e (#t (error-object-irritants e))) (import (scheme nosuch)))
;=> ((scheme nosuch))
(r7rs-mode?)                                 ;=> #f
;r7rs=> #t
(procedure? kar)                             ;error: unbound variable:  kar

;; --- import enters the mode ---
(import (scheme base) (scheme write) (only (scheme char) char-upcase) (except (srfi 1) iota)
        (prefix (srfi 69) h:) (rename (scheme cxr) (caddr third)) (rename (rename (scheme base) (car head)) (head hd)))
;=> #[unspecified]
(r7rs-mode?)                                 ;=> #t
(list (third '(1 2 3)) (hd '(4 5)))         ;=> (3 4)
(procedure? head)                            ;error: unbound variable:  head
(import)                                     ;=> #[unspecified]

;; --- every standard library, and the SRFIs ---
(import (scheme base) (scheme case-lambda) (scheme char) (scheme complex) (scheme cxr) (scheme eval)
        (scheme file) (scheme inexact) (scheme lazy) (scheme load) (scheme process-context)
        (scheme r5rs) (scheme read) (scheme repl) (scheme time) (scheme write))
;=> #[unspecified]
(import (srfi 1) (srfi 2) (srfi 6) (srfi 8) (srfi 9) (srfi 23) (srfi 26) (srfi 39) (srfi 48) (srfi 64) (srfi 69) (srfi 87))
;=> #[unspecified]

;; --- define-library ---
(define-library (demo util)
  (export twice)
  (import (scheme base))
  (begin (define (twice x) (* 2 x)))
  (begin (define thrice (lambda (x) (* 3 x)))))
(procedure? twice)                           ;error: unbound variable:  twice
(import (demo util))                         ;=> #[unspecified]
(twice 21)                                   ;=> 42
(procedure? thrice)                          ;error: unbound variable:  thrice
(define-library (demo bad) (frobnicate))     ;error: define-library: unknown library declaration (frobnicate)
(define-library (demo bad) (import (scheme nosuch)))
(import (demo bad))                          ;error: import: unknown library (scheme nosuch)
(define-library "demo")                      ;error: define-library: Wrong type in arg1 (see errobj)
