#!/usr/bin/env python3
"""Whole-program behaviour: banner, ;EXIT, exit statuses, the initialisation
file, and running a program file."""
import os, tempfile

from sessionlib import kav, run, check, finish

# Interactive: banner first, ;EXIT last, status 0.
st, out, err = run([], "")
check("banner", out.startswith("KAV version 3c12\n"), repr(out[:80]))
check("exit line", out.endswith("> ;EXIT\n"), repr(out[-40:]))
check("status 0", st == 0, st)
check("init loads silently", err == "", repr(err))

# With an argument: neither banner nor ;EXIT.
st, out, err = run(["x"], "(+ 1 2)\n")
check("no banner", out == "> 3\n> ", repr(out))

# quit
st, out, err = run(["x"], "(quit 3)\n")
check("quit 3", st == 3, st)
st, out, err = run([], "(quit)\n")
check("quit", st == 0 and not out.endswith(";EXIT\n") or st == 0, (st, out[-20:]))
st, out, err = run(["x"], "(define (f n) (if (= n 0) (quit 7) (+ 1 (f (- n 1)))))\n(f 1000)\n")
check("quit deep", st == 7, st)
st, out, err = run(["x"], "(abort)\n(+ 2 2)\n")
check("abort", out == "> > 4\n> " and err == "", repr((out, err)))

# program-arguments: the program's path first, then the arguments.
st, out, err = run(["a", "b c"], "(program-arguments)\n")
check("program-arguments", out == f'> ("{kav}" "a" "b c")\n> ', repr(out))

# A missing initialisation file: one report, then the prompt.
st, out, err = run(["x"], "(+ 1 1)\n", {"KAV_INIT_PATH": "/nonexistent/Init.kav"})
check("missing init report", 'ERROR: load: Could not open file "/nonexistent/Init.kav"' in err, repr(err))
check("missing init one report", err.count("ERROR: load:") == 1, repr(err))
check("missing init prompt", out == "> 2\n> ", repr(out))

# Running a program file.
with tempfile.TemporaryDirectory() as d:
    prog = os.path.join(d, "prog.scm")
    with open(prog, "w") as f:
        f.write('(display "hello") (newline) (display (cadr (program-arguments)))\n')
    st, out, err = run([prog, "arg"], "")
    check("script runs", st == 0 and out == f"hello\n{prog}", repr((st, out, err)))
    bad = os.path.join(d, "bad.scm")
    with open(bad, "w") as f:
        f.write("(display 1)\n(car 5)\n(display 2)\n")
    st, out, err = run([bad])
    check("script error status", st == 70, st)
    check("script error report", "line 2: ERROR: car: Wrong type in arg1 5" in err, repr(err))
    check("script stops", out == "1", repr(out))
    missing = os.path.join(d, "missing.scm")
    st, out, err = run([missing])
    check("missing script status", st == 1, st)
    check("missing script report", f'ERROR: load: Could not open file "{missing}"' in err and "Init.kav" not in err,
          repr(err))
    st, out, err = run(["--not-a-file"], "(+ 1 2)\n")
    check("other args read stdin", out == "> 3\n> " and err == "", repr((out, err)))

finish()
