#!/usr/bin/env python3
"""The collection-stress build watches every word of code a published
decoded tree depends on and aborts on a store into one. KAV_WATCH_PROBE
names a kind of word (a node's position, its form's spine, its first word,
an operand read inline); the first such word a tree watches is stored
into, which must abort. Other builds have no watch: the script skips."""
import sessionlib
from sessionlib import kav, check, finish

SKIP = 77
if b"KAV_WATCH_PROBE" not in open(kav, "rb").read():
    print("SKIPPED: kav was built without -DKAV_GC_STRESS=ON")
    raise SystemExit(SKIP)

# (+ x 1): a local and a constant read inline, + the call's first word.
PROGRAM = b"""(define (f x) (+ x 1))
(f 1)
(f 2)
(display (f 3))
"""
MESSAGE = "kav: a store reached code that a decoded tree depends on"
ENV = {"KAV_GC_STRESS_N": "997"}

st, out, err = sessionlib.run(["x"], PROGRAM, env=ENV)
check("no probe: runs", st == 0 and "4" in out and MESSAGE not in err, f"{st} {out!r} {err!r}")
for kind in ("position", "spine", "operator", "operand"):
    st, out, err = sessionlib.run(["x"], PROGRAM, env=dict(ENV, KAV_WATCH_PROBE=kind))
    check(f"{kind}: the store aborts", st == -6 and MESSAGE in err, f"{st} {err!r}")
    st, out, err = sessionlib.run(["x"], PROGRAM, env=dict(ENV, KAV_WATCH_PROBE=kind, KAV_NODES="off"))
    check(f"{kind}, decoding off: no tree, no store", st == 0 and "4" in out, f"{st} {out!r} {err!r}")

finish()
