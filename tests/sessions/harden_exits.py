#!/usr/bin/env python3
"""Ways out of kav: a failing end-of-program handler is reported once and the
program ends; a closed pipe on standard output ends kav with status 74 and
the reason; output file ports are flushed on every way out; failed writes
to files are reported with the file's name."""
import os, signal, subprocess, tempfile

from sessionlib import kav, env_for, run, check, finish

ENV = env_for()

# A failing end-of-program handler: one report, then the program ends.
st, out, err = run(["x"], b'(define (end-of-program) (display "bye") (car 1))\n')
check("failing end-of-program: ends", st == 0 and out.endswith("bye"), f"{st} {out[-40:]!r}")
check("failing end-of-program: one report", err.count("ERROR") == 1, repr(err[:200]))

def file_program(tmp, side, end):
    """A program that leaves text for side in an open port's buffer, then ends by end."""
    prog = os.path.join(tmp, "prog.scm")
    with open(prog, "w") as f:
        f.write(f'(define p (open-output-file "{side}"))\n(display "to the file" p)\n{end}\n')
    return prog


def side_text(side):
    with open(side) as f:
        return f.read()


with tempfile.TemporaryDirectory() as tmp:
    side = os.path.join(tmp, "side.txt")

    # A closed pipe on standard output: status 74, the reason, the file's text kept.
    loop = '(define (loop i) (display i) (newline) (loop (+ i 1)))\n(loop 0)'
    for mode in ("program", "loop"):
        prog = file_program(tmp, side, loop)
        args, stdin = ([prog], subprocess.DEVNULL) if mode == "program" else (["x"], open(prog, "rb"))
        p = subprocess.Popen([kav] + args, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV)
        p.stdout.readline()
        p.stdout.close()
        try:
            st = p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            st = p.wait()
        err = p.stderr.read().decode("latin-1")
        check(f"closed pipe, {mode}: status 74", st == 74, f"{st} {err!r}")
        check(f"closed pipe, {mode}: reason", "kav: cannot write standard output: Broken pipe" in err, repr(err))
        check(f"closed pipe, {mode}: file flushed", side_text(side) == "to the file", repr(side_text(side)))
        os.remove(side)

    # Every other way out flushes the files too.
    for end, want in [("", 0), ("(quit 3)", 3), ("(car 1)", 70)]:
        st, _, err = run([file_program(tmp, side, end)])
        check(f"end by {end or 'the end'}: status", st == want, f"{st} {err!r}")
        check(f"end by {end or 'the end'}: file flushed", side_text(side) == "to the file", repr(side_text(side)))
        os.remove(side)
    for sig in (signal.SIGTERM, signal.SIGHUP):
        prog = file_program(tmp, side, '(display "ready") (newline)\n(define (spin) (spin))\n(spin)')
        p = subprocess.Popen([kav, prog], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV)
        p.stdout.readline()
        p.send_signal(sig)
        try:
            st = p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            st = p.wait()
        check(f"{sig.name}: ends by the signal", st == -sig, str(st))
        check(f"{sig.name}: file flushed", side_text(side) == "to the file", repr(side_text(side)))
        os.remove(side)

# A file that cannot be written: an error naming it at the write, the flush
# or the close that fails; a program file then ends with status 70.
FULL = b"""(define p (open-output-file "/dev/full"))
(display "abc" p)
(force-output p)
(display "abc" p)
(close-output-port p)
(call-with-output-file "/dev/full" (lambda (q) (write-char #\\a q)))
(display (make-string 10000 #\\a) (open-output-file "/dev/full"))
(+ 1 2)
"""
st, out, err = run(["x"], FULL)
for name in ("force-output", "close-output-port", "call-with-output-file", "display"):
    check(f"full disk: {name} reported", f'ERROR: {name}: could not write file "/dev/full"' in err, repr(err))
check("full disk: the reason", err.count("ERROR: No space left on device") == 4, repr(err))
check("full disk: the loop goes on", st == 0 and out.endswith("> 3\n> "), f"{st} {out[-40:]!r}")
with tempfile.TemporaryDirectory() as tmp:
    prog = os.path.join(tmp, "full.scm")
    with open(prog, "wb") as f:
        f.write(FULL)
    st, out, err = run([prog])
    check("full disk, program file: status 70", st == 70 and err.count("could not write") == 1, f"{st} {err!r}")


finish()
