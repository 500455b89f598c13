#!/usr/bin/env python3
"""Error reports of whole programs: the culprit line after the trace, a
handler variable that recovers on every call, and the -e options (several
run in turn; an unclosed datum names its line)."""
import tempfile

from sessionlib import run, check, finish, write_file

SAFE_QUOTIENT = """(define arithmetic-error #f)
(define (safe-quotient a b)
  (call-with-current-continuation
    (lambda (k) (set! arithmetic-error (lambda () (k 'none))) (quotient a b))))
"""

with tempfile.TemporaryDirectory() as d:
    p = write_file(d, "safe.scm", SAFE_QUOTIENT + "(display (list (safe-quotient 7 2) (safe-quotient 1 0)))\n"
                   "(display (safe-quotient 1 0))\n(display (safe-quotient 8 2))\n")
    st, out, err = run([p])
    check("safe-quotient every time", (st, out, err) == (0, "(3 none)none4", ""), repr((st, out, err)))
    # after the handler has recovered, a later error is reported as itself
    p = write_file(d, "later.scm", SAFE_QUOTIENT + "(display (safe-quotient 1 0))\n(car 5)\n")
    st, out, err = run([p])
    check("later error after recovery", st == 70 and out == "none" and
          err == f'\n"{p}", line 6: ERROR: car: Wrong type in arg1 5\n', repr((st, out, err)))

    # the culprit comes last, after the trace; a handler variable's procedure
    # that never ran is no active call
    p = write_file(d, "culprit.scm", '(define (arithmetic-error) (display "never"))\n'
                   '(define (greet p) (string-append "Hello, " (car p)))\n'
                   '(define (main) (list (greet "Grace")))\n(main)\n')
    st, out, err = run([p])
    want = (f'\n"{p}", line 4: ERROR: car: Wrong type in arg1 (see errobj)\n'
            f';   in greet at {p}:2\n;   in main at {p}:3\n; object: "Grace"\n')
    check("culprit report", (st, out, err) == (70, "", want), repr((st, out, err)))

    # a wrong count in a program names the procedure
    p = write_file(d, "count.scm", "(define (area w h) (* w h))\n(define (room) (area 3))\n(room)\n")
    st, out, err = run([p])
    check("arity line", st == 70 and "\n; procedure area takes 2 arguments, given 1\n" in err and
          f";   in room at {p}:2\n" in err, repr((st, err)))

st, out, err = run(["-e", '(display "a")', "-e", '(display "b")', "-e", "(display (length (command-line)))",
                    "x"])
check("several -e in turn", (st, out, err) == (0, "ab8", ""), repr((st, out, err)))
st, out, err = run(["-e", '(display "a")', "-e", "(car 1)", "-e", '(display "c")'])
check("an error ends the -e options", st == 70 and out == "a" and "ERROR: car: Wrong type in arg1 1" in err,
      repr((st, out, err)))
st, out, err = run(["-e", '(display "a")', "-e"])
check("-e without its expression", st == 1 and out == "" and "-e needs an expression" in err, repr((st, out, err)))
st, out, err = run(["-e", '(display "a")', "x", "-e", '(display "b")'])
check("-e after an argument is an argument", (st, out) == (0, "a"), repr((st, out, err)))
st, out, err = run(["-e", '(display 1)\n(+ 1\n 2'])
check("unclosed datum in -e", st == 70 and out == "1" and
      err == "\nERROR: list: end of file in the datum begun on line 2\n", repr((st, out, err)))

finish()
