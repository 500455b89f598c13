#!/usr/bin/env python3
"""Entering R7RS mode from the command line: --r7rs before the program's
name, a first line "#!r7rs", and (command-line) in the mode, which starts
with the program's name while (program-arguments) keeps the whole line."""
import os, tempfile

from sessionlib import kav, run, finish
from sessionlib import check as check_that


def check(name, got, want):
    check_that(name, got == want, f"want {want!r} got {got!r}")

SHOW = "(write (list (r7rs-mode? ) (command-line) (cdr (program-arguments))))"

# -e: the mode from --r7rs, one or several, and (command-line) with kav's path
st, out, err = run(["--r7rs", "-e", SHOW, "a"])
check("--r7rs -e", (st, out, err), (0, f'(#t ("{kav}" "a") ("--r7rs" "-e" "{SHOW}" "a"))', ""))
st, out, err = run(["-e", SHOW, "--r7rs"])
check("--r7rs after -e is an argument", (st, out), (0, f'(#f ("{kav}" "-e" "{SHOW}" "--r7rs") ("-e" "{SHOW}" "--r7rs"))'))
st, out, err = run(["--r7rs", "--r7rs", "-e", "(display (r7rs-mode?))"])
check("--r7rs twice", (st, out), (0, "#t"))
st, out, err = run(["--r7rs", "-e"])
check("--r7rs -e alone", st, 1)

with tempfile.TemporaryDirectory() as d:
    prog = os.path.join(d, "p.scm")
    with open(prog, "w") as f:
        f.write(SHOW)
    st, out, err = run(["--r7rs", prog, "x", "y"])
    check("--r7rs FILE", (st, out), (0, f'(#t ("{prog}" "x" "y") ("--r7rs" "{prog}" "x" "y"))'))
    st, out, err = run([prog, "x"])
    check("FILE without the mode", (st, out), (0, f'(#f ("{kav}" "{prog}" "x") ("{prog}" "x"))'))
    # A first line #!r7rs: the mode, and the line still counts in reports.
    for first in ("#!r7rs", "#!r7rs  "):
        with open(prog, "w") as f:
            f.write(first + "\n" + SHOW + "\n(car 'Abc)\n")
        st, out, err = run([prog, "x"])
        check(f"{first!r} first line", (st, out), (70, f'(#t ("{prog}" "x") ("{prog}" "x"))'))
        check(f"{first!r} line count", f'"{prog}", line 3: ERROR: car: Wrong type in arg1 Abc' in err, True)
    with open(prog, "w") as f:
        f.write("#!/usr/bin/env kav\n(display (r7rs-mode?))\n")
    check("another #! line", run([prog]), (0, "#f", ""))
    # A loaded file whose first line is #!r7rs turns the mode on too.
    lib = os.path.join(d, "lib.scm")
    with open(lib, "w") as f:
        f.write("#!r7rs\n(define Name 'Value)\n")
    check("load of a #!r7rs file", run(["-e", f'(display (r7rs-mode?)) (load "{lib}") (display (list (r7rs-mode?) Name))']),
          (0, "#f(#t Value)", ""))
    # An import in the program turns the mode on from that form.
    with open(prog, "w") as f:
        f.write("(display (r7rs-mode?))\n(import (scheme base))\n(display (r7rs-mode?))\n(display 'Abc)\n")
    check("import in a program", run([prog]), (0, "#f#tAbc", ""))

# standard input: (command-line) is ("-" ARG...)
st, out, err = run(["--r7rs", "-", "q"], SHOW)
check("--r7rs -", (st, out), (0, '(#t ("-" "q") ("--r7rs" "-" "q"))'))
# Interactive with --r7rs only: banner, prompt and ;EXIT as without it.
st, out, err = run(["--r7rs"], "(r7rs-mode?)\n")
check("--r7rs interactive", (out.startswith("KAV version"), out.endswith("> #t\n> ;EXIT\n")), (True, True))

# exit runs the after thunks of the winds it leaves, emergency-exit none.
WIND = '(dynamic-wind (lambda () (display "in ")) (lambda () BODY) (lambda () (display "out")))'
check("exit in the mode", run(["--r7rs", "-e", WIND.replace("BODY", "(exit 3)")]), (3, "in out", ""))
check("emergency-exit in the mode", run(["--r7rs", "-e", WIND.replace("BODY", "(emergency-exit 4)")]), (4, "in ", ""))

finish()
