#!/usr/bin/env python3
"""Allocation failure: with KAV_FAIL_ALLOC_AFTER=N (builds with
-DKAV_TEST_HOOKS=ON) the Nth block request and every later one fail until
the top level regains control. Sweeps N over the requests of a few
representative programs: each failure must give an out-of-storage report
and a working prompt (the next expression gives its right value); a failure
during start-up gives its report and status 1. Nothing may crash or hang.

Exit 77 (skipped) when kav was built without the hook."""
import os, subprocess, sys

kav = os.path.abspath(sys.argv[1])
SKIP = 77
CHECK = "(+ 40 2)\n"  # reading and evaluating it needs no block of storage
REPORTS = ("Could not allocate", "couldn't grow", "could not realloc")
MOST_POINTS = 250  # runs per program; evenly spread over its requests

PROGRAMS = {
    "list building": "(define (build n acc) (if (= n 0) acc (build (- n 1) (cons n acc))))\n"
                     "(length (build 200000 '()))\n",
    "string appending": "(define s \"\")\n"
                        "(do ((i 0 (+ i 1))) ((= i 300) (string-length s)) (set! s (string-append s \"abc\")))\n",
    "vector filling": "(define v (make-vector 2000 0))\n(vector-fill! v 1.25)\n"
                      "(vector-length (list->vector (vector->list v)))\n",
    "flonums": "(let loop ((i 0) (x 0.1)) (if (< i 2000) (loop (+ i 1) (* x 1.0001)) (> x 0.0)))\n",
    "continuations": "(define (f n) (call-with-current-continuation (lambda (k) (if (= n 0) (k 0) (+ 1 (f (- n 1)))))))\n"
                     "(f 200)\n",
    "symbols": "(define (syms i acc) (if (= i 0) acc (syms (- i 1) (cons (string->symbol (number->string i 16)) acc))))\n"
               "(length (syms 500 '()))\n",
    "file reading": "(call-with-input-file \"io/three.txt\" (lambda (p) (list (read p) (read p))))\n",
    "long tokens": "(string-length (symbol->string (quote " + "x" * 200 + ")))\n",
}


def run(n, text):
    env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none")
    if n is not None:
        env["KAV_FAIL_ALLOC_AFTER"] = str(n)
    try:
        p = subprocess.run([kav, "x"], input=text.encode(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=env, timeout=60)
    except subprocess.TimeoutExpired:
        return "hung", "", ""
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def failed(out, err):
    return any(r in err for r in REPORTS)


def first_clean(text, low, high):
    """The smallest N at which the run meets no failure: every request fits below it."""
    while failed(*run(high, text)[1:]):
        high *= 2
    while low < high:
        mid = (low + high) // 2
        if failed(*run(mid, text)[1:]):
            low = mid + 1
        else:
            high = mid
    return low


fails = []
st, out, err = run(0, CHECK)
if st == 0 and "42" in out:
    print("SKIPPED: kav was built without -DKAV_TEST_HOOKS=ON")
    sys.exit(SKIP)

# Start-up: the requests before the loop starts.
startup = first_clean(CHECK, 0, 4096)
for n in sorted({0, 1, 2, 3, startup // 4, startup // 2, startup - 1}):
    st, out, err = run(n, CHECK)
    if st == "hung" or "Sanitizer" in err or "Segmentation" in err:
        fails.append(f"start-up, N={n}: {st} {err[-300:]!r}")
    elif st == 0:
        # a failure while loading the initialisation file returns to the prompt
        if "42" not in out or not failed(out, err):
            fails.append(f"start-up, N={n}: {out[-200:]!r} {err[-300:]!r}")
    elif st != 1 or not failed(out, err):
        fails.append(f"start-up, N={n}: status {st}, {err[-300:]!r}")

for name, program in PROGRAMS.items():
    text = program + CHECK
    st, normal, err = run(None, text)
    if st != 0 or err:
        fails.append(f"{name}: does not run cleanly without failures: {st} {err!r}")
        continue
    end = first_clean(text, startup, startup + 1024)
    span = end - startup
    points = range(startup, end) if span <= MOST_POINTS else \
        sorted({startup + i * span // MOST_POINTS for i in range(MOST_POINTS)} | {end - 1})
    for n in points:
        st, out, err = run(n, text)
        where = f"{name}, N={n} ({n - startup} into the program)"
        if st != 0 or "Sanitizer" in err or "FATAL" in err:
            fails.append(f"{where}: status {st}, {err[-400:]!r}")
        elif not failed(out, err):
            fails.append(f"{where}: no out-of-storage report: {err[-300:]!r}")
        elif not out.endswith("42\n> "):
            fails.append(f"{where}: the prompt did not come back working: {out[-200:]!r} {err[-300:]!r}")
    print(f"{name}: {span} block requests, {len(points)} runs")

for f in fails:
    print("FAIL", f)
print(f"{'ok' if not fails else 'failed'}: {len(fails)} failures")
sys.exit(1 if fails else 0)
