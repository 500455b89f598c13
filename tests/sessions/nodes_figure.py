#!/usr/bin/env python3
"""Closure bodies called twice run from decoded trees, whose bytes the
collector reports at verbose level 4; with KAV_NODES=off nothing is
decoded, and a body that died takes its tree with it."""
import os, re, subprocess, sys

kav = os.path.abspath(sys.argv[1])
program = """
(define (f n) (if (< n 2) n (+ (f (- n 1)) (f (- n 2)))))
(f 15)
(verbose 4)
(gc)
(verbose 0)
(define f #f)
(gc)
(verbose 4)
(gc)
"""

def figures(mode):
    env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none", KAV_NODES=mode)
    p = subprocess.run([kav, "--transcript"], input=program, capture_output=True, text=True, env=env, timeout=600)
    return p.returncode, [int(n) for n in re.findall(r"; (\d+) bytes of decoded bodies", p.stdout)]

status_on, on = figures("on")
status_off, off = figures("off")
ok = status_on == 0 and status_off == 0 and len(on) == 2 and on[0] > on[1] and off == [0, 0]
print("nodes_figure:", "ok" if ok else f"FAIL on {status_on} {on}, off {status_off} {off}")
sys.exit(0 if ok else 1)
