#!/usr/bin/env python3
"""SRFI 64 tests as a program: a program whose tests all pass ends with
status 0, one with an unexpected failure (even inside a group that has
ended, or outside any group) with status 1, and expected failures and
skipped tests do not count; a program's own exit status is its own."""
import tempfile

from sessionlib import run, check, finish, write_file

PASSING = """(test-begin "ok")
(test-equal 4 (+ 2 2))
(test-expect-fail 1)
(test-assert #f)
(test-skip 1)
(test-assert #f)
(test-end "ok")
"""

FAILING = """(test-begin "sums")
(test-equal "two and two" 5 (+ 2 2))
(test-equal 6 (+ 3 3))
(test-end "sums")
(display "done")
(newline)
"""

OUTSIDE = """(test-assert "alone" (= 1 2))
"""

EXPLICIT = """(test-begin "x")
(test-assert #f)
(test-end "x")
(exit 3)
"""

with tempfile.TemporaryDirectory() as d:
    status, out, err = run([write_file(d, "pass.scm", PASSING)])
    check("passing status", status == 0, f"status {status} {out!r} {err!r}")
    check("passing summary", out == ";; ok: 1 passed, 0 failed, 1 expected failures, 1 skipped\n", repr(out))

    status, out, err = run([write_file(d, "fail.scm", FAILING)])
    check("failing status", status == 1, f"status {status} {err!r}")
    check("failing report", out.startswith("FAIL two and two (+ 2 2): expected 5, got 4\n"), repr(out))
    check("failing summary and the rest of the program", out.endswith(";; sums: 1 passed, 1 failed\ndone\n"), repr(out))

    status, out, err = run([write_file(d, "outside.scm", OUTSIDE)])
    check("failure outside a group", status == 1 and out.startswith("FAIL alone"), f"{status} {out!r}")

    status, out, err = run([write_file(d, "explicit.scm", EXPLICIT)])
    check("the program's own exit status", status == 3, f"status {status}")

    status, out, err = run(["-e", '(test-assert #f)'])
    check("-e counts too", status == 1, f"status {status} {out!r}")

    status, out, err = run([], stdin='(test-assert #f)\n(+ 1 2)\n')
    check("the prompt is not a program", status == 0 and "3" in out, f"status {status} {out!r}")

finish()
