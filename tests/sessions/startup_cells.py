#!/usr/bin/env python3
"""Start-up's cells live in a segment of their own that collections do not
sweep: the program's first segment is nearly all free at the first
collection, and a built-in name given a new value keeps that value (and what
it refers to) through many collections, since the frozen cells are still
scanned for references to newer ones."""
import os, re, subprocess, sys

kav = os.path.abspath(sys.argv[1])
env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none")
env.pop("KAV_INIT_PATH", None)
program = """
(verbose 3)
(gc)
(verbose 0)
(define (abs x) (list 'mine x))
(define (churn n) (if (> n 0) (begin (make-vector 5 n) (churn (- n 1)))))
(churn 200000)
(gc)
(abs 3)
"""
p = subprocess.run([kav, "x"], input=program, capture_output=True, text=True, env=env, timeout=600)
first = re.search(r";GC \d+ cpu mSec, (\d+) cells", p.stdout)
collected = int(first.group(1)) if first else -1
ok = p.returncode == 0 and collected >= 7800 and "(mine 3)" in p.stdout
print("startup_cells:", "ok" if ok else f"FAIL status {p.returncode}, first collection {collected}, output {p.stdout[-300:]!r}")
sys.exit(0 if ok else 1)
