#!/usr/bin/env python3
"""Loading a file again and again keeps none of the procedures it dropped:
after a warm-up the heap stops growing, and a procedure still defined keeps
the place it was read from."""
import os
from sessionlib import run, check, finish

fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "load", "reloaded.scm")
program = f"""
(define (reload n) (if (> n 0) (begin (load "{fixture}") (reload (- n 1))) 'done))
(reload 50)
(gc)
(verbose 2)
(reload 400)
(verbose 0)
(display "end")
(reloaded-car 5)
"""
st, out, err = run(["-"], program)
check("no growth", "; grew" not in out and out.endswith("end"), repr(out[-300:]))
check("place kept", f"in reloaded-car at {fixture}:31" in err, repr(err))
finish()
