;; define-syntax, let-syntax and letrec-syntax with syntax-rules: patterns,
;; templates, hygiene, expansion in place and the error reports.

;; --- patterns ---
(define-syntax first-of (syntax-rules () ((_ a b ...) 'a)))
(first-of x y z)                    ;=> x
(define-syntax rest-of (syntax-rules () ((_ a b ...) '(b ...))))
(rest-of x)                         ;=> ()
(rest-of x y z)                     ;=> (y z)
(define-syntax ignore (syntax-rules () ((_ _ b) 'b)))
(ignore 1 2)                        ;=> 2
(define-syntax my-if (syntax-rules (then else) ((_ c then a else b) (if c a b))))
(my-if #f then 1 else 2)            ;=> 2
(my-if #f then 1 otherwise 2)       ;error: my-if: no syntax rule matches (my-if #f then 1 otherwise 2)
(define-syntax nest (syntax-rules () ((_ (a b ...) ...) '((a ...) (b ... ...)))))
(nest (1 2 3) (4) (5 6))            ;=> ((1 4 5) (2 3 6))
(define-syntax pairs (syntax-rules () ((_ (k v) ...) (list (cons 'k v) ...))))
(pairs (a 1) (b (+ 1 1)))           ;=> ((a . 1) (b . 2))
(define-syntax tail (syntax-rules () ((_ a ... . r) '(r a ...))))
(tail 1 2 . 3)                      ;=> (3 1 2)
(tail 1 2)                          ;=> (() 1 2)
(define-syntax mid (syntax-rules () ((_ a b ... c) '(a c (b ...)))))
(mid 1 2 3 4)                       ;=> (1 4 (2 3))
(mid 1 2)                           ;=> (1 2 ())
(define-syntax vec (syntax-rules () ((_ #(a b ...)) (list a '(b ...)))))
(vec #(1 2 3))                      ;=> (1 (2 3))
(define-syntax to-vec (syntax-rules () ((_ a ...) #(a ... end))))
(to-vec 1 2)                        ;=> #(1 2 end)
(define-syntax lit (syntax-rules () ((_ 1 "s" #\c) 'constants) ((_ . x) 'other)))
(lit 1 "s" #\c)                     ;=> constants
(lit 1 "t" #\c)                     ;=> other
(define-syntax colons (syntax-rules ::: () ((_ a :::) (list a ::: '...))))
(colons 1 2)                        ;=> (1 2 ...)
(define-syntax dots (syntax-rules () ((_ a ...) '((a (... ...)) ...))))
(dots 1 2)                          ;=> ((1 ...) (2 ...))
(define-syntax ten (syntax-rules () ((_) 10)))
(ten)                               ;=> 10
(+ (ten) 1)                         ;=> 11

;; long inputs
(define-syntax quote-all (syntax-rules () ((_ x ...) '(tmp x ...))))
(define long-list (let loop ((i 0) (l '())) (if (= i 20000) l (loop (+ i 1) (cons i l)))))
(length (eval (cons 'quote-all long-list)))   ;=> 20001
(define-syntax quote-one (syntax-rules () ((_ x) 'x)))
(length (eval (list 'quote-one long-list)))   ;=> 20000

;; nested ellipses cost time in proportion to pattern and use, so ten
;; thousand levels take milliseconds
(define (nest-pattern n x) (do ((i 0 (+ i 1)) (p x (list p '...))) ((= i n) p)))
(define (nest-data n x) (do ((i 0 (+ i 1)) (p x (list p))) ((= i n) p)))
(define (depth-of d) (do ((d d (car d)) (n 0 (+ n 1))) ((not (pair? d)) (list n d))))
(eval (list 'define-syntax 'deep (list 'syntax-rules '() (list (list '_ (nest-pattern 10000 'x)) (list 'quote (nest-pattern 10000 'x))))))
(depth-of (eval (list 'deep (nest-data 10000 7))))   ;=> (10000 7)
(define-syntax deep2 (syntax-rules () ((_ ((a b ...) ...)) '(b ... ... a ...))))
(deep2 ((1 2 3) (4) (5 6)))         ;=> (2 3 6 1 4 5)
(define-syntax twice-each (syntax-rules () ((_ a ...) '((a ...) (a ...)))))
(twice-each 1 2)                    ;=> ((1 2) (1 2))

;; --- a pattern variable used twice ---
;; every insertion has pairs of its own, since code is rewritten as it runs
(define-syntax both (syntax-rules () ((_ e) (list e (let ((w 100)) e)))))
(define (both-f x) (both (+ x 1)))
(both-f 1)                          ;=> (2 2)
(both-f 5)                          ;=> (6 6)
(define-syntax both-rev (syntax-rules () ((_ e) (list (let ((w 100)) e) e))))
(define (both-rev-f x) (both-rev (+ x 1)))
(both-rev-f 1)                      ;=> (2 2)
(define-syntax twice-set (syntax-rules () ((_ e) (begin e (let ((w 0)) e w)))))
(define (twice-set-g x) (list (twice-set (set! x (+ x 1))) x))
(twice-set-g 1)                     ;=> (0 3)
(define-syntax bind-and (syntax-rules () ((_ v e) (list e (let ((v 10)) e)))))
(define bx 1)
(bind-and bx (+ bx 1))              ;=> (2 11)
(define-syntax show (syntax-rules () ((_ e) (begin (write 'e) (display " = ") (write e) (newline)))))
(define (show-f n) (show (* n n)))
(show-f 2)
;=> (* n n) = 4
;.. #[unspecified]
(show-f 3)
;=> (* n n) = 9
;.. #[unspecified]
(define-syntax each-with (syntax-rules () ((_ x y ...) (list (let ((w 5)) (cons x y)) ...))))
(define (each-with-f a) (each-with (+ a 1) 1 2 3))
(each-with-f 1)                     ;=> ((2 . 1) (2 . 2) (2 . 3))
(define-syntax thrice (syntax-rules () ((_ e ...) (list (list e ...) '(e ...) (let ((w 0)) (list e ...))))))
(define (thrice-f a) (thrice (+ a 1) #(1 2) (* a 2)))
(thrice-f 3)                        ;=> ((4 #(1 2) 6) ((+ a 1) #(1 2) (* a 2)) (4 #(1 2) 6))
(thrice-f 4)                        ;=> ((5 #(1 2) 8) ((+ a 1) #(1 2) (* a 2)) (5 #(1 2) 8))
;; a cycle is shared from where the copy meets it
(define circular (both '#0=(a b . #0#)))
(list (car (car circular)) (car (cddr (cadr circular))))   ;=> (a a)

;; --- hygiene ---
(define-syntax swap! (syntax-rules () ((_ a b) (let ((tmp a)) (set! a b) (set! b tmp)))))
(define tmp 1)
(define other 2)
(swap! tmp other)
(list tmp other)                    ;=> (2 1)
(let ((tmp 'a) (x 'b)) (swap! tmp x) (list tmp x))   ;=> (b a)
(define-syntax my-or (syntax-rules () ((_) #f) ((_ e) e) ((_ e r ...) (let ((t e)) (if t t (my-or r ...))))))
(let ((t 5)) (my-or #f t))          ;=> 5
(define helper (lambda () 'global-helper))
(define-syntax call-helper (syntax-rules () ((_) (helper))))
(let ((helper (lambda () 'local-helper))) (call-helper))   ;=> global-helper
(define-syntax kw (syntax-rules (mark) ((_ mark) 'matched) ((_ x) 'unmatched)))
(kw mark)                           ;=> matched
(let ((mark 1)) (kw mark))          ;=> unmatched
(define-syntax quoted-name (syntax-rules () ((_) '(tmp #(tmp) "tmp"))))
(quoted-name)                       ;=> (tmp #(tmp) "tmp")
(eq? (car (quoted-name)) 'tmp)      ;=> #t
(define-syntax qq (syntax-rules () ((_ e) `(tmp ,e ,@(list 'tmp)))))
(let ((tmp 9)) (qq tmp))            ;=> (tmp 9 tmp)
(define-syntax case-sym (syntax-rules () ((_ e) (case e ((tmp) 'hit) (else 'miss)))))
(case-sym 'tmp)                     ;=> hit
(define-syntax ask-defined (syntax-rules () ((_) (list (defined? car) (defined? no-such-global)))))
(ask-defined)                       ;=> (#t #f)
(define-syntax def-global (syntax-rules () ((_ v) (define made-by-macro v))))
(def-global 42)
made-by-macro                       ;=> 42
(define-syntax loop-until (syntax-rules () ((_ c body ...) (let lp () (if c 'done (begin body ... (lp)))))))
(define n 0)
(loop-until (= n 3) (set! n (+ n 1)))   ;=> done

;; --- recursive and macro-defining macros ---
(define-syntax my-let* (syntax-rules () ((_ () body ...) (let () body ...)) ((_ ((x v) rest ...) body ...) (let ((x v)) (my-let* (rest ...) body ...)))))
(my-let* ((a 1) (b (+ a 1))) (* a b))   ;=> 2
(define-syntax be-like-begin
  (syntax-rules ()
    ((_ name) (define-syntax name (syntax-rules () ((name expr (... ...)) (begin expr (... ...))))))))
(be-like-begin sequence)
(sequence 1 2 3 4)                  ;=> 4
(define-syntax def-getter (syntax-rules () ((_ name v) (define-syntax name (syntax-rules () ((_) v))))))
(def-getter get-five 5)
(get-five)                          ;=> 5
(define-syntax my-cond (syntax-rules (else) ((_ (else e)) e) ((_ (c e) clause ...) (if c e (my-cond clause ...)))))
(my-cond (#f 1) ((= 1 1) 2) (else 3))   ;=> 2
(define-syntax two-defs (syntax-rules () ((_ a b v) (begin (define a v) (define b v)))))
(two-defs da db 7)
(list da db)                        ;=> (7 7)

;; --- local macros ---
(let-syntax ((foo (syntax-rules () ((_ x) (* x 2))))) (foo 4))   ;=> 8
(let ((x 'outer))
  (let-syntax ((m (syntax-rules () ((_) x))))
    (let ((x 'inner)) (m))))        ;=> outer
(letrec-syntax ((ev? (syntax-rules () ((_) #t) ((_ x . r) (od? . r))))
                (od? (syntax-rules () ((_) #f) ((_ x . r) (ev? . r)))))
  (ev? 1 2 3 4))                    ;=> #t
(let-syntax ((foo (syntax-rules () ((_) 'outer-foo))))
  (let-syntax ((foo (syntax-rules () ((_) (list 'inner (foo))))))
    (foo)))                         ;=> (inner outer-foo)
(define (local-mac y)
  (define-syntax twice (syntax-rules () ((_ e) (list e e))))
  (twice y))
(local-mac 3)                       ;=> (3 3)
(local-mac 4)                       ;=> (4 4)

;; --- expansion in place ---
(define-syntax inc! (syntax-rules () ((_ v) (set! v (+ v 1)))))
(define (bump x) (my-if (> x 0) then (inc! x) else #f) x)
(bump 1)                            ;=> 2
bump                                ;=> #[CLOSURE (x) (if (#@> #@0+0 0) (set! #@0+0 (#@+ #@0+0 1)) #f) #@0+0]
(define (not-yet) (inc! undefined-thing))
not-yet                             ;=> #[CLOSURE () (inc! undefined-thing)]

;; --- special form names and malformed rules ---
;; a pattern variable spelled like a special form is a pattern variable,
;; unless the literals list it
(define-syntax w-cond (syntax-rules () ((_ cond body) (if cond body #f))))
(w-cond #t 1)                       ;=> 1
(w-cond #f 1)                       ;=> #f
(define-syntax arrow (syntax-rules (=>) ((_ a => b) (list a b)) ((_ a b c) 'no-arrow)))
(arrow 1 => 2)                      ;=> (1 2)
(arrow 1 2 3)                       ;=> no-arrow
(define-syntax any-else (syntax-rules () ((_ else) else)))
(any-else 5)                        ;=> 5
(define-syntax d-twice (syntax-rules () ((_ x x) x)))   ;error: d-twice: duplicate pattern variable x
(define-syntax d-deep (syntax-rules () ((_ (x y) (z x)) 1)))   ;error: d-deep: duplicate pattern variable x
(define-syntax e-two (syntax-rules () ((_ a ... b ...) 1)))   ;error: e-two: more than one ellipsis in (_ a ... b ...)
(define-syntax e-vec (syntax-rules () ((_ #(a ... b ...)) 1)))   ;error: e-vec: more than one ellipsis in #(a ... b ...)
(define-syntax e-head (syntax-rules () ((_ (... a)) 1)))   ;error: e-head: ellipsis that follows no pattern: ...
(define-syntax few (syntax-rules () ((_ (a ...) ...) '(a ...))))   ;error: few: pattern variable used without its ellipsis a
(define-syntax few2 (syntax-rules () ((_ (a b ...) ...) '((a b) ...))))   ;error: few2: pattern variable used without its ellipsis b
(define-syntax enough (syntax-rules () ((_ (a b ...) ...) '((a b ...) ...))))
(enough (1 2 3) (4))                ;=> ((1 2 3) (4))
(define-syntax extra (syntax-rules () ((_ x (y ...)) '((x y) ...))))
(extra 0 (1 2 3))                   ;=> ((0 1) (0 2) (0 3))
;; a call memoized while its operator was a procedure
(define (soon-macro) 'procedure)
(define (call-soon) (soon-macro))
(call-soon)                         ;=> procedure
(define-syntax soon-macro (syntax-rules () ((_) 'macro)))
(call-soon)                         ;error: defined as a macro after this call first ran:  soon-macro
(soon-macro)                        ;=> macro

;; --- errors ---
(swap! 1)                           ;error: swap!: no syntax rule matches (swap! 1)
swap!                               ;error: syntactic keyword used as a variable:  swap!
(list ten)                          ;error: syntactic keyword used as a variable:  ten
(define-syntax bad (syntax-rules))  ;error: bad: malformed syntax-rules (see errobj)
(define-syntax bad (syntax-rules () (x)))   ;error: bad: malformed syntax-rules (see errobj)
(define-syntax bad (syntax-rules (1) ((_) 1)))   ;error: bad: malformed syntax-rules (see errobj)
(define-syntax bad (lambda (x) x))  ;error: bad: malformed syntax-rules (see errobj)
(define-syntax no-dots (syntax-rules () ((_ a ...) a)))   ;error: no-dots: pattern variable used without its ellipsis a
(define-syntax stray (syntax-rules () ((_ a) (a ...))))   ;error: stray: no pattern variable to repeat a
(syntax-rules () ((_) 1))           ;error: syntax-rules outside a macro definition (see errobj)
(define (keep-use) (swap! 1))
(keep-use)                          ;error: swap!: no syntax rule matches (swap! 1)
keep-use                            ;=> #[CLOSURE () (swap! 1)]
