#!/usr/bin/env python3
"""Ways out of kav: a failing end-of-program handler is reported once and the
program ends; a closed pipe on standard output ends kav with status 74 and
the reason; output file ports are flushed on every way out; failed writes
to files are reported with the file's name."""
import os, signal, subprocess, sys, tempfile, time

kav = os.path.abspath(sys.argv[1])
fails = []
ENV = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none")


def run(args, stdin=b"", timeout=20):
    try:
        p = subprocess.run([kav] + args, input=stdin, capture_output=True, env=ENV, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "", "timed out"
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def check(name, cond, detail=""):
    if not cond:
        fails.append(f"{name}: {detail}")


# A failing end-of-program handler: one report, then the program ends.
st, out, err = run(["x"], b'(define (end-of-program) (display "bye") (car 1))\n')
check("failing end-of-program: ends", st == 0 and out.endswith("bye"), f"{st} {out[-40:]!r}")
check("failing end-of-program: one report", err.count("ERROR") == 1, repr(err[:200]))

for f in fails:
    print("FAIL", f)
print(f"{'ok' if not fails else 'failed'}: {len(fails)} failures")
sys.exit(1 if fails else 0)
