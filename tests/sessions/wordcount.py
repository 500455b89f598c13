#!/usr/bin/env python3
"""A whole program: an executable script that reads a text file line by line
with read-line, counts its words in a hash table, and writes the counts
sorted, most frequent first, both on standard output and, through
with-output-to-file, into a file it then reads back."""
import os, subprocess, tempfile

from sessionlib import kav, env_for, check, finish

PROGRAM = """#!{kav}
;; Counts the words of a text file, read line by line, and writes each
;; word with its count, the most frequent first.
(define (words line)
  (let loop ((i 0) (start #f) (acc '()))
    (define (add) (if start (cons (string-downcase (substring line start i)) acc) acc))
    (cond ((= i (string-length line)) (reverse (add)))
          ((char-alphabetic? (string-ref line i)) (loop (+ i 1) (or start i) acc))
          (else (loop (+ i 1) #f (add))))))
(define counts (make-hash-table))
(define (count-lines port)
  (let ((line (read-line port)))
    (if (not (eof-object? line))
        (begin
          (for-each (lambda (w) (hash-table-update!/default counts w (lambda (n) (+ n 1)) 0))
                    (words line))
          (count-lines port)))))
(define args (cddr (command-line)))
(call-with-input-file (car args) count-lines)
(define (before? a b)
  (or (> (cdr a) (cdr b)) (and (= (cdr a) (cdr b)) (string<? (car a) (car b)))))
(define (report)
  (for-each (lambda (p) (display (cdr p)) (display " ") (display (car p)) (newline))
            (sort (hash-table->alist counts) before?)))
(report)
(with-output-to-file (cadr args) report)
(display (call-with-input-file (cadr args) (lambda (p) (let loop ((n 0)) (if (eof-object? (read-line p)) n (loop (+ n 1)))))))
(display " lines in the file")
(newline)
"""

TEXT = "The cat and the hat.\n\nA cat, a bat; THE END\nthe last line has no newline"
WANT = "4 the\n2 a\n2 cat\n1 and\n1 bat\n1 end\n1 has\n1 hat\n1 last\n1 line\n1 newline\n1 no\n"

with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "wordcount.scm")
    with open(script, "w") as f:
        f.write(PROGRAM.replace("{kav}", kav))
    os.chmod(script, 0o755)
    with open(os.path.join(tmp, "text.txt"), "w") as f:
        f.write(TEXT)
    p = subprocess.run(["./wordcount.scm", "text.txt", "counts.txt"], cwd=tmp, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, env=env_for(), timeout=60)
    check("status", p.returncode == 0, (p.returncode, p.stderr))
    check("counts on standard output", p.stdout == WANT + "12 lines in the file\n", repr(p.stdout))
    check("nothing on standard error", p.stderr == "", repr(p.stderr))
    with open(os.path.join(tmp, "counts.txt")) as f:
        written = f.read()
    check("counts in the file", written == WANT, repr(written))

finish()
