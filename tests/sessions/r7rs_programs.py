#!/usr/bin/env python3
"""Ordinary R7RS programs of the kind people bring from other Schemes, each
starting with (import (scheme base) ...): hash tables, records and guards,
bignums and fractions, strings, closures, generators through call/cc,
dynamic-wind with parameterize, SRFI 64 and format. Each program in
fixtures/programs/ writes exactly its NAME.out on standard output and ends
with status 0; one with a NAME.err writes that report and ends with 70."""
import os

from sessionlib import run, check, finish

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "programs")


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


for name in sorted(n[:-4] for n in os.listdir(HERE) if n.endswith(".scm")):
    base = os.path.join(HERE, name)
    want_err = read(base + ".err") if os.path.exists(base + ".err") else ""
    status, out, err = run([name + ".scm"], cwd=HERE, timeout=20)
    check(f"{name} status", status == (70 if want_err else 0), (status, err))
    check(f"{name} output", out == read(base + ".out"), repr(out))
    check(f"{name} report", err == want_err, repr(err))

finish()
