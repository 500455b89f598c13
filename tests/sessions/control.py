#!/usr/bin/env python3
"""Leaving a program runs the after thunks of its winds: quit, the end of a
program file, and an error that ends one."""
import signal, subprocess, tempfile, time

from sessionlib import kav, env_for, run, check, finish, write_file

WIND = ('(dynamic-wind (lambda () (display "in "))'
        ' (lambda () (dynamic-wind (lambda () (display "in2 ")) (lambda () BODY) (lambda () (display "out2 "))))'
        ' (lambda () (display "out")))\n')

st, out, err = run(["x"], WIND.replace("BODY", "(quit 4)"))
check("quit runs afters", st == 4 and out == "> in in2 out2 out", repr((st, out, err)))

# an after thunk that fails while quit leaves ends kav (with the error's
# status) rather than returning to the prompt
FAILING = WIND.replace('(display "out2 ")', '(car 1)')
st, out, err = run(["x"], FAILING.replace("BODY", "(quit 4)") + '(display "prompt")\n')
check("failing after ends quit", st == 70 and out == "> in in2 out" and "ERROR: car: Wrong type in arg1 1" in err,
      repr((st, out, err)))
st, out, err = run(["x"], "(define *exit-on-error* 9)\n" + FAILING.replace("BODY", "(exit 4)") + '(display "prompt")\n')
check("failing after ends exit with *exit-on-error*", st == 9 and out.endswith("in in2 out"), repr((st, out, err)))

with tempfile.TemporaryDirectory() as d:
    st, out, err = run([write_file(d, "quit.scm", WIND.replace("BODY", "(quit 5)"))])
    check("program quit runs afters", st == 5 and out == "in in2 out2 out", repr((st, out, err)))
    st, out, err = run([write_file(d, "err.scm", WIND.replace("BODY", "(car 5)"))])
    check("program error runs afters", st == 70 and out == "in in2 out2 out", repr((st, out, err)))
    check("program error report", "ERROR: car: Wrong type in arg1 5" in err, repr(err))

    st, out, err = run([write_file(d, "error.scm", '(display "a")\n(error "Bad input:" 42 "x")\n(display "b")\n')])
    check("program error status", st == 70 and out == "a", repr((st, out, err)))
    check("program error message", 'line 2: ERROR: Bad input: 42 "x"' in err, repr(err))
    st, out, err = run([write_file(d, "caught.scm", '(display (guard (e (#t (error-object-message e))) (error "m")))\n')])
    check("program caught error", st == 0 and out == "m" and err == "", repr((st, out, err)))

    # the backtrace of a program file names the procedures with its path
    prog = write_file(d, "deep.scm", "(define (a x) (+ 1 (b x)))\n(define (b x)\n  (* 2 (c x)))\n(define (c x) (car x))\n(a 5)\n")
    st, out, err = run([prog])
    want = f";   in c at {prog}:4\n;   in b at {prog}:2\n;   in a at {prog}:1\n"
    check("program backtrace", st == 70 and err.endswith("ERROR: car: Wrong type in arg1 5\n" + want), repr((st, err)))

# The keyboard interrupt is no exception: a guard does not take it.
p = subprocess.Popen([kav, "x"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env_for())
p.stdin.write(b"(guard (e (#t (display 'caught))) (let loop () (loop)))\n")
p.stdin.flush()
time.sleep(0.5)
p.send_signal(signal.SIGINT)
time.sleep(0.2)
out, err = p.communicate(b"(+ 1 2)\n", timeout=60)
out, err = out.decode("latin-1"), err.decode("latin-1")
check("interrupt passes guards", "ERROR: user interrupt" in err and "caught" not in out and "3" in out, repr((out, err)))

finish()
