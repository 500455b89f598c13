"""A 10^7-step tail loop through decoded and list code under a small stack
(an address-space limit takes the stack down to a quarter of it): it ends
with its value, decoding on and off, where a non-tail recursion a tenth as
deep reports a stack overflow."""
import resource

import sessionlib
from sessionlib import kav, check, finish

MiB = 1 << 20

LOOP = b"""(define (spin i acc)
  (let loop ((i i) (acc acc))
    (cond ((= i 0) acc)
          ((= (remainder i 1000) 0) (hop i (do ((j 0 (+ j 1)) (s acc (+ s 1))) ((= j 3) s))))
          ((< i 3) (late i acc))
          (else (loop (- i 1) (+ acc 1))))))
(define (hop i acc) (skip (- i 1) acc))
(define (skip i acc) (spin i acc))
(define (late i acc) (if (odd? i) (spin (- i 1) (+ acc 10)) ((lambda (k) (spin (- i 1) k)) (+ acc 100))))
(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))
(spin 10000000 0)
(deep 1000000)
(spin 10000000 0)
"""


def limits():
    resource.setrlimit(resource.RLIMIT_AS, (60 * MiB, 60 * MiB))


# The sanitizer's shadow memory needs more address space than the limit.
if b"__asan_init" not in open(kav, "rb").read():
    for mode in ("on", "off"):
        st, out, err = sessionlib.run(["x"], LOOP, env={"KAV_NODES": mode}, preexec_fn=limits, timeout=120)
        check(f"decoding {mode}: starts", st == 0 and "cannot reserve" not in err, f"{st} {err!r}")
        check(f"decoding {mode}: the stack is small", "ERROR: stack overflow" in err, repr(err))
        check(f"decoding {mode}: the loop ends, twice", out.endswith("> 10020108\n> > 10020108\n> "), repr(out[-80:]))

finish()
