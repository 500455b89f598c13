#!/usr/bin/env python3
"""Interrupt storm: kav on a pseudo-terminal runs allocation-heavy
evaluations (list building, string appending, vector filling, call/cc
loops, collections, interning, deep recursion, printing) and gets Ctrl-C,
so SIGINT, at random moments; after each the next expression must give its
right value, and at the end the data defined before the storm must be
intact. In the collection-stress build every collection also checks the
heap, so damage ends kav at once.

    harden_interrupts.py KAV [--count N] [--seed S]

Defaults: 200 interrupts, seed 11; a failure names the seed and the round,
so it replays. scripts/interrupt-storm.sh runs the long storm."""
import argparse, os, pty, random, re, select, sys, termios, time

WORKLOADS = [
    "(length (let loop ((i 0) (acc '())) (if (< i 60000) (loop (+ i 1) (cons i acc)) acc)))",
    "(string-length (let loop ((i 0) (s \"\")) (if (< i 300) (loop (+ i 1) (string-append s \"abcdefghij\")) s)))",
    "(let ((v (make-vector 4000 0))) (do ((i 0 (+ i 1))) ((= i 4000) (vector-length v))"
    " (vector-set! v i (list i (* i 1.5)))))",
    "(let loop ((i 0)) (if (< i 3000) (begin (call-with-current-continuation (lambda (k) (k i))) (loop (+ i 1))) i))",
    "(do ((i 0 (+ i 1))) ((= i 20) i) (gc))",
    "(length (map (lambda (i) (string->symbol (number->string i))) (vector->list (make-vector 1500 7))))",
    "(deep 30000)",
    "(vector->list (make-vector 1500 'abc))",
    "(let loop ((i 0) (r '())) (if (< i 300) (loop (+ i 1) (cons (call-with-current-continuation (lambda (k) k)) r))"
    " (length r)))",
]
SETUP = ("(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))\n"
         "(define keep (list 1 \"two\" (vector 3 4.5) 'five))\n")


class Kav:
    def __init__(self, kav):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none", TERM="dumb")
            os.execve(kav, [kav, "x"], env)
        attrs = termios.tcgetattr(self.fd)
        attrs[3] &= ~termios.ECHO  # no echo of what the test types
        termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        self.out = b""

    def send(self, text):
        os.write(self.fd, text.encode())

    def pump(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if r:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                raise EOFError
            self.out += data

    def wait_for(self, pattern, timeout=60):
        """Reads until pattern shows in the output after the current mark."""
        deadline = time.monotonic() + timeout
        while not re.search(pattern, self.out):
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.pump(left)
        return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kav")
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--seed", type=int, default=11)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    k = Kav(os.path.abspath(a.kav))
    fails = []
    interrupted = 0
    try:
        k.send(SETUP + "(+ 1 2)\n")
        if not k.wait_for(rb"> 3\r?\n> "):
            fails.append(f"no prompt after the set-up: {k.out[-300:]!r}")
        # Ctrl-C while kav is blocked writing a long value to a terminal that
        # nobody reads: the write comes back cut short, which loses output
        # but is no failure of the stream.
        k.out = b""
        k.send("(make-vector 16000 'abcdefgh)\n")
        time.sleep(0.5)
        k.send("\x03")
        if not k.wait_for(rb"ERROR: user interrupt\r?\n> "):
            fails.append(f"Ctrl-C during a blocked write: {k.out[-300:]!r}")
        k.send("(list 'after 'blocked 'write)\n")
        if not k.wait_for(rb"\(after blocked write\)"):
            fails.append(f"Ctrl-C during a blocked write, then: {k.out[-300:]!r}")
        for n in range(a.count):
            k.out = b""
            k.send(rng.choice(WORKLOADS) + "\n")
            time.sleep(rng.uniform(0, 0.08))
            k.send("\x03")
            # Ctrl-C flushes the terminal's pending input, so the next line
            # goes only once kav has taken the interrupt, which it always
            # reports: while evaluating, printing or waiting for input.
            if not k.wait_for(rb"ERROR: user interrupt\r?\n> "):
                fails.append(f"seed {a.seed}, round {n}: the interrupt was not reported: {k.out[-400:]!r}")
                break
            interrupted += not re.search(rb"> [^\r\n]+\r?\n", k.out.split(b"ERROR: user interrupt")[0])
            k.send(f"(list 'check {n} (+ {n} 1))\n")
            if not k.wait_for(rf"\(check {n} {n + 1}\)".encode()):
                fails.append(f"seed {a.seed}, round {n}: no right value after the interrupt: {k.out[-400:]!r}")
                break
            if re.search(rb"FATAL|Sanitizer|runtime error|heap check", k.out):
                fails.append(f"seed {a.seed}, round {n}: {k.out[-600:]!r}")
                break
        k.out = b""
        k.send("(list (equal? keep (list 1 \"two\" (vector 3 4.5) 'five)) (deep 1000))\n")
        if not k.wait_for(rb"\(#t 1000\)"):
            fails.append(f"seed {a.seed}: data from before the storm changed: {k.out[-300:]!r}")
        k.send("\x04")
    except EOFError:
        fails.append(f"seed {a.seed}: kav ended during the storm: {k.out[-600:]!r}")
    k.out = b""
    try:  # read to the end, so a report written at exit neither blocks kav nor goes unseen
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            k.pump(deadline - time.monotonic())
    except (EOFError, OSError):
        pass
    for _ in range(200):  # the terminal closes a moment before the process ends
        pid, status = os.waitpid(k.pid, os.WNOHANG)
        if pid:
            break
        time.sleep(0.05)
    if pid == 0:
        fails.append(f"seed {a.seed}: kav did not end at the end of input")
        os.kill(k.pid, 9)
        _, status = os.waitpid(k.pid, 0)
    if not fails and status != 0:
        fails.append(f"seed {a.seed}: exit status {status}: {k.out[-1500:]!r}")
    for f in fails:
        print("FAIL", f)
    print(f"{a.count} rounds, {interrupted} interrupted an evaluation; {'ok' if not fails else 'failed'}")
    sys.exit(1 if fails else 0)


main()
