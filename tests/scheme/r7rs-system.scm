;; modes: dialect r7rs
;; Around R7RS mode: failed host calls on files are file errors in the
;; mode (the dialect answers #f), read errors from string ports, let-syntax.

;; --- failed host calls on files ---
(delete-file "no/such/dir/file")             ;=> #f
;r7rs-error: delete-file: cannot delete "no/such/dir/file"
(rename-file "no/such/file" "other")         ;=> #f
;r7rs-error: rename-file: cannot rename "no/such/file"
(chdir "no/such/dir")                        ;=> #f
;r7rs-error: chdir: cannot enter "no/such/dir"
(load "no/such/file.scm")                    ;=> #f
;r7rs-error: load: Could not open file "no/such/file.scm"
(try-load "no/such/file.scm")                ;=> #f
(guard (e ((file-error? e) (list 'file-error (error-object-message e)))) (delete-file "no/such/file"))
;=> #f
;r7rs=> (file-error "cannot delete \"no/such/file\"")
(guard (e ((file-error? e) (error-object-irritants e))) (load "no/such/file.scm"))
;=> #f
;r7rs=> ("no/such/file.scm")
(guard (e ((file-error? e) 'file-error)) (open-input-file "no/such/file"))  ;=> file-error
(guard (e ((read-error? e) 'no)) (delete-file "no/such/file"))
;=> #f
;r7rs-error: delete-file: cannot delete "no/such/file"
(let ((f (tmpnam))) (list (delete-file f) (file-exists? f)))  ;=> (#t #f)
(file-error? (guard (e (#t e)) (error "not a file error")))  ;=> #f

;; --- read errors from string ports ---
(map (lambda (text) (guard (e ((read-error? e) 'read-error)) (read (open-input-string text))))
     '("(1 2" "#q" "(1 . 2 3)" "\"abc" "#\\xyz" "#0#" "#|" "ok"))
;=> (read-error read-error read-error read-error read-error read-error read-error ok)
(guard (e ((read-error? e) (error-object-message e))) (read (open-input-string "\"a\\x100;\"")))
;=> "ax100;"
;r7rs=> "bad escape after a backslash"
(guard (e ((file-error? e) 'file) ((read-error? e) 'read)) (read (open-input-string "#!nonsense")))  ;=> read

;; --- let-syntax and letrec-syntax ---
(let-syntax ((twice (syntax-rules () ((_ e) (* 2 e))))) (twice 21))  ;=> 42
(letrec-syntax ((my-or (syntax-rules () ((_) #f) ((_ e) e) ((_ e r ...) (let ((t e)) (if t t (my-or r ...)))))))
  (let ((t 5)) (my-or #f t)))               ;=> 5
(let ((x 'outer)) (let-syntax ((m (syntax-rules () ((_) x)))) (let ((x 'inner)) (m))))  ;=> outer
