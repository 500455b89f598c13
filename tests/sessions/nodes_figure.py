#!/usr/bin/env python3
"""Closure bodies called twice run from decoded trees, whose bytes the
collector reports at verbose level 4; with KAV_NODES=off nothing is
decoded, and a body that died takes its tree with it. Decoded non-tail
calls take at most 128 bytes of C stack each: continuations captured 1000
and 2000 calls deep differ by at most 1000 times that (the sanitizer's
frames are larger by design, so the figure is not checked there)."""
import os, re, subprocess, sys

kav = os.path.abspath(sys.argv[1])
# A collection at every allocation (the stress build) writes a figure
# more than once between the marks; each phase's figures are taken apart.
program = """
(define (f n) (if (< n 2) n (+ (f (- n 1)) (f (- n 2)))))
(f 15)
(verbose 4)
(gc)
(verbose 0)
(display "-- f dies --")
(define f #f)
(gc)
(verbose 4)
(gc)
"""

DEPTH = """
(define k #f)
(define (deep n) (if (= n 0) (call-with-current-continuation (lambda (c) (set! k c) 0)) (+ 1 (deep (- n 1)))))
(deep 10)
(deep 10)
(deep 1000)
(display k)
(deep 2000)
(display k)
"""
STACK_BYTES_PER_CALL = 128


def run(text, mode):
    env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none", KAV_NODES=mode)
    return subprocess.run([kav, "--transcript"], input=text, capture_output=True, text=True, env=env, timeout=600)


def figures(mode):
    p = run(program, mode)
    live, _, dead = p.stdout.partition("-- f dies --")
    def bytes_in(s):
        return [int(n) for n in re.findall(r"; (\d+) bytes of decoded bodies", s)]
    return p.returncode, bytes_in(live), bytes_in(dead)


status_on, live, dead = figures("on")
status_off, live_off, dead_off = figures("off")
ok = (status_on == 0 and status_off == 0 and live and dead and min(live) == max(live) > max(dead)
      and live_off and dead_off and not any(live_off + dead_off))
print("nodes_figure:", "ok" if ok else f"FAIL on {status_on} {live} {dead}, off {status_off} {live_off} {dead_off}")

if b"__asan_init" not in open(kav, "rb").read():
    p = run(DEPTH, "on")
    sizes = [int(n) for n in re.findall(r"#\[continuation (\d+) ", p.stdout)]
    per_call = (sizes[1] - sizes[0]) * 8 / 1000 if p.returncode == 0 and len(sizes) == 2 else None
    stack_ok = per_call is not None and per_call <= STACK_BYTES_PER_CALL
    print("stack per decoded call:", f"{per_call} bytes" if per_call is not None else f"FAIL {p.returncode} {sizes}",
          "ok" if stack_ok else f"FAIL, more than {STACK_BYTES_PER_CALL}")
    ok = ok and stack_ok

sys.exit(0 if ok else 1)
