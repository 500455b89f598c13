#!/usr/bin/env python3
"""The names a macro's template brings into an expansion are cells of their
own; once no code holds an expansion, the collector takes them back, so a
program that expands the same macro again and again (here through eval)
keeps the heap at its first segment."""
import os, re, subprocess, sys

kav = os.path.abspath(sys.argv[1])
env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none")
env.pop("KAV_INIT_PATH", None)
program = """
(define-syntax swap! (syntax-rules () ((_ a b) (let ((tmp a)) (set! a b) (set! b tmp)))))
(define x 1)
(define y 2)
(define (run n) (if (> n 0) (begin (eval '(swap! x y) (interaction-environment)) (run (- n 1)))))
(verbose 2)
(run 30000)
(list x y)
"""
p = subprocess.run([kav, "x"], input=program, capture_output=True, text=True, env=env, timeout=600)
grew = re.findall(r"; grew heap to (\d+) cells", p.stdout)
ok = p.returncode == 0 and not grew and "(1 2)" in p.stdout
print("macro_aliases:", "ok" if ok else f"FAIL status {p.returncode}, growth {grew}, output {p.stdout[-200:]!r}")
sys.exit(0 if ok else 1)
