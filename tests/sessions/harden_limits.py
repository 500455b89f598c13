#!/usr/bin/env python3
"""Resource limits: under an address-space limit kav starts with a smaller
stack whose end is the usual "stack overflow"; a heap that fills the address
space, or a bignum that GMP cannot get storage for, ends the allocation
with "Could not allocate" instead of collecting for ever; running out of file descriptors collects unreachable ports and
tries the open once more."""
import os, resource, tempfile

import sessionlib
from sessionlib import kav, check, finish


def run(args, stdin=b"", limit_as=None, limit_files=None):
    """sessionlib.run under an address-space and a file-descriptor limit."""
    def limits():
        if limit_as:
            resource.setrlimit(resource.RLIMIT_AS, (limit_as, limit_as))
        if limit_files:
            resource.setrlimit(resource.RLIMIT_NOFILE, (limit_files, limit_files))
    return sessionlib.run(args, stdin, preexec_fn=limits)


BUILD = b"(define (build n acc) (if (= n 0) acc (build (- n 1) (cons n acc))))\n"
DEEP = b"(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))\n"
MiB = 1 << 20

def address_space_cases(tmp):
    # A smaller stack: the loop runs, deep recursion reports its overflow
    # and the loop goes on.
    for mib in (480, 60):
        st, out, err = run(["x"], DEEP + b"(deep 100000000)\n(deep 10000)\n(+ 1 2)\n", limit_as=mib * MiB)
        check(f"{mib} MiB: starts", st == 0 and "cannot reserve" not in err, f"{st} {err!r}")
        check(f"{mib} MiB: overflow reported", "ERROR: stack overflow" in err, repr(err))
        check(f"{mib} MiB: the loop goes on", out.endswith("> 10000\n> 3\n> "), repr(out[-60:]))

    # A heap that cannot grow: the report, then the prompt with the heap usable.
    st, out, err = run(["x"], BUILD + b"(define keep (build 100000000 '()))\n(length (build 1000 '()))\n",
                       limit_as=60 * MiB)
    check("full heap: reported", "ERROR: heap: Could not allocate" in err, f"{st} {err!r}")
    check("full heap: the loop goes on", st == 0 and out.endswith("> 1000\n> "), f"{st} {out[-60:]!r}")
    prog = os.path.join(tmp, "grow.scm")
    with open(prog, "wb") as f:
        f.write(BUILD + b"(define keep (build 100000000 '()))\n(display 'not-here)\n")
    st, out, err = run([prog], limit_as=60 * MiB)
    check("full heap, program file: status 70", st == 70 and "Could not allocate" in err, f"{st} {err!r}")
    check("full heap, program file: stops there", "not-here" not in out, repr(out))

    # GMP's own storage running out in R7RS mode: a collection, then the
    # report; the scratch numbers stay sound for what comes next.
    st, out, err = run(["--r7rs", "x"], b"(define x (expt 3 100000))\n(expt 3 1000000000)\n"
                       b"(= (quotient (* x x) x) x)\n(string-length (number->string (* x 3)))\n", limit_as=400 * MiB)
    check("GMP out of storage: reported", "ERROR: expt: Could not allocate" in err, f"{st} {err!r}")
    check("GMP out of storage: the loop goes on", st == 0 and out.endswith("> #t\n> 47713\n> "), f"{st} {out[-60:]!r}")


with tempfile.TemporaryDirectory() as tmp:
    # Descriptors held by dropped ports: an open that finds none left
    # collects and tries again, so opening and loading go on working.
    lib = os.path.join(tmp, "lib.scm")
    with open(lib, "w") as f:
        f.write("(define from-lib 42)\n")
    drop = f'(do ((i 0 (+ i 1))) ((= i 100) i) (open-input-file "{lib}"))\n'.encode()
    st, out, err = run(["x"], drop + drop + f'(load "{lib}")\nfrom-lib\n'.encode(), limit_files=24)
    check("descriptors: dropped ports are collected", st == 0 and out.endswith("> 100\n> 100\n> #t\n> 42\n> "),
          f"{st} {out[-60:]!r} {err!r}")
    keep = f'(define kept (let loop ((i 0) (acc (quote ()))) (if (= i 40) acc (loop (+ i 1) (cons (open-input-file "{lib}") acc)))))\n'
    st, out, err = run(["x"], keep.encode() + b"(+ 1 2)\n", limit_files=24)
    check("descriptors: ports kept open still run out", "Could not open file" in err and out.endswith("> 3\n> "),
          f"{st} {out[-60:]!r} {err!r}")

    # The sanitizer's shadow memory needs more address space than any limit here.
    if b"__asan_init" not in open(kav, "rb").read():
        address_space_cases(tmp)

finish()
