#!/usr/bin/env python3
"""Whole-program regression cases found by the hardening harnesses: each
row is an input and the exit status and output it must give."""
import os, subprocess, sys

kav = sys.argv[1]
CASES = [
    # The end of input exits 0, whatever value a continuation last carried.
    ("(call-with-current-continuation (lambda (k) (k 7)))\n", 0, "> 7\n> "),
    ("(define r #f)\n(+ 1 (call-with-current-continuation (lambda (c) (set! r c) 1)))\n(if r (let ((k r)) (set! r #f) (k 300)))\n",
     0, "> #[unspecified]\n> 2\n> 301\n> "),
    # ... and a quit from the end-of-program handler still sets the status.
    ("(define (end-of-program) (quit 5))\n(call-with-current-continuation (lambda (k) (k 9)))\n", 5,
     "> #[unspecified]\n> 9\n> "),
]

fails = 0
for text, status, out in CASES:
    env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none")
    p = subprocess.run([kav, "x"], input=text.encode(), capture_output=True, env=env, timeout=60)
    got = p.stdout.decode("latin-1")
    if p.returncode != status or got != out:
        fails += 1
        print(f"FAIL {text!r}: status {p.returncode} (want {status}), output {got!r} (want {out!r})")
print(f"{len(CASES) - fails} passed, {fails} failed")
sys.exit(1 if fails else 0)
