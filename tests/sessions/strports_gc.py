#!/usr/bin/env python3
"""The collector closes the string and bytevector ports a program drops and
frees their buffers: the ports every collection reports add up to those
dropped, in any build (the collection-stress build collects between them)."""
import os, re, subprocess, sys

kav = os.path.abspath(sys.argv[1])
env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none")
env.pop("KAV_INIT_PATH", None)
program = """
(define (drop k) (if (> k 0) (begin (open-output-string) (open-input-string "abc") (open-output-bytevector) (drop (- k 1)))))
(gc)
(verbose 3)
(drop 1000)
(gc)
(gc)
"""
p = subprocess.run([kav, "x"], input=program, capture_output=True, text=True, env=env, timeout=600)
counts = [int(n) for n in re.findall(r"(\d+) ports collected", p.stdout)]
ok = p.returncode == 0 and sum(counts) == 3000
print("strports_gc:", "ok" if ok else f"FAIL status {p.returncode}, ports collected {counts}")
sys.exit(0 if ok else 1)
