#!/usr/bin/env python3
"""Closed and odd standard streams: standard output closed or a full disk
while values are printed ends kav with status 74 and the reason on standard
error, never a crash or a hang; standard input that is a directory, closed,
or /dev/null is the end of input; a closed standard stream's number is not
handed to a file the program opens."""
import os, subprocess, tempfile

import sessionlib
from sessionlib import kav, check, finish

PRINTS = '(display "hello") (newline) (+ 1 2) (car 5) (make-vector 100 (quote x))\n'


def run(args, stdin=None, stdout=subprocess.PIPE, shell_redirect=""):
    """Runs kav; shell_redirect (such as '>&-') closes streams through sh."""
    line = " ".join([f"'{kav}'"] + [f"'{a}'" for a in args]) + " " + shell_redirect
    return sessionlib.run([], stdin, cmd=["sh", "-c", line], stdout=stdout)


with tempfile.TemporaryDirectory() as tmp:
    prog = os.path.join(tmp, "prog.scm")
    side = os.path.join(tmp, "side.txt")
    with open(prog, "w") as f:
        f.write(f'(define p (open-output-file "{side}"))\n(display "to the file" p)\n'
                '(display "to standard output")\n(close-output-port p)\n')

    # Standard output closed or full: the loop and a program file.
    for name, redirect in [("closed", ">&-"), ("full", ">/dev/full")]:
        for mode, args, stdin in [("loop", ["x"], PRINTS.encode()), ("interactive", [], PRINTS.encode()),
                                  ("program", [prog], b"")]:
            st, _, err = run(args, stdin, None, redirect)
            why = "Bad file descriptor" if name == "closed" else "No space left on device"
            check(f"{mode}, output {name}: status", st == 74, f"{st} {err!r}")
            check(f"{mode}, output {name}: report", f"kav: cannot write standard output: {why}" in err, repr(err))
            check(f"{mode}, output {name}: no crash", "Sanitizer" not in err and "FATAL" not in err, repr(err))
        check(f"output {name}: the program's file got its own text only",
              open(side).read() == "to the file", repr(open(side).read()))
        os.remove(side)

    # A large value printed to a full disk ends the same way.
    st, _, err = run(["x"], b"(make-vector 16383 (quote abcdefgh))\n", None, ">/dev/full")
    check("large value, output full", st == 74, f"{st} {err!r}")

    # Standard input odd: the end of input, after the first prompt.
    for name, redirect in [("a directory", f"<'{tmp}'"), ("closed", "<&-"), ("/dev/null", "</dev/null")]:
        st, out, err = run(["x"], None, subprocess.PIPE, redirect)
        check(f"input {name}: status", st == 0, f"{st} {err!r}")
        check(f"input {name}: one prompt", out == "> ", repr(out))
        st, out, err = run([], None, subprocess.PIPE, redirect)
        check(f"input {name}, interactive: ends", st == 0 and out.endswith("> ;EXIT\n"), f"{st} {out[-30:]!r}")

    # Standard input closed: a file the program opens is not read as the console.
    data = os.path.join(tmp, "data.txt")
    with open(data, "w") as f:
        f.write("(display 'wrong)\n")
    with open(prog, "w") as f:
        f.write(f'(define p (open-input-file "{data}"))\n(display (read-char))\n(display (read p))\n')
    st, out, err = run([prog], None, subprocess.PIPE, "<&-")
    check("input closed: the console is at its end", out == "#[eof](display (quote wrong))", f"{st} {out!r} {err!r}")

    # Standard error closed: reports are lost, nothing else changes.
    st, out, _ = run(["x"], b"(car 5)\n(+ 1 2)\n", subprocess.PIPE, "2>&-")
    check("error stream closed", st == 0 and out == "> > 3\n> ", f"{st} {out!r}")

finish()
