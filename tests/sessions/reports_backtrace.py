#!/usr/bin/env python3
"""Backtraces list exactly the active calls: random programs in a file call
procedures that return (some left by an escape, some by an error a guard
takes), call others in and out of their tails (directly, through if, let,
cond, and, a named let, map, for-each and apply), and at last fail. A model of the same program keeps the active calls as a trace
of entries, tail calls and exits says they are; the report's lines, and
the error object's list, must be those calls, innermost first, at most ten."""
import os, random, tempfile

from sessionlib import run, check, finish

rng = random.Random(5150)
TRACE_LIMIT = 10


class Program:
    def __init__(self):
        self.lines = []  # one procedure a line

    def define(self, make_body):
        """A new procedure on the next line; make_body gets its (name, line)."""
        name = f"p{len(self.lines)}"
        self.lines.append(None)
        line = len(self.lines)
        self.lines[line - 1] = f"(define ({name}) {make_body((name, line))})"
        return name, line


def returning(prog, depth):
    """A procedure that returns a number, having called others that return,
    or that left calls by an escape or through a guard."""
    kids = [returning(prog, depth - 1)[0] for _ in range(rng.randint(0, 2) if depth > 0 else 0)]
    calls = " ".join(f"({k})" for k in kids)
    shape = rng.choice(["sum", "begin", "loop", "escape", "guard"]) if kids else rng.choice(["sum", "escape", "guard"])
    if shape == "begin":
        return prog.define(lambda me: f"(begin {calls} 1)")
    if shape == "loop":
        return prog.define(lambda me: f"(let loop ((i 0)) (if (< i 2) (loop (+ i 1)) (+ {calls} 0)))")
    if shape == "escape":  # a continuation taken here leaves two calls deeper
        n = len(prog.lines)
        prog.lines.append(f"(define (p{n} k) (+ 1 {calls} (k 7)))")
        prog.lines.append(f"(define (p{n + 1} k) (list (p{n} k)))")
        return prog.define(lambda me: f"(call-with-current-continuation (lambda (k) (p{n + 1} k)))")
    if shape == "guard":  # an error two calls deeper that a guard here takes
        failing = prog.define(lambda me: f"(+ 1 {calls} (car 'inner))")[0]
        between = prog.define(lambda me: f"(list ({failing}))")[0]
        return prog.define(lambda me: f"(guard (e (#t 0)) ({between}))")
    return prog.define(lambda me: f"(+ 1 {calls})")


# How the active path goes on from a procedure to the next one: the form
# with CALL where the call stands, and what it does to the active calls,
# as steps: push or replace a frame (lambda, loop, or the callee).
NON_TAIL = ["(+ 1 CALL)", "(list CALL)", "(let ((v CALL)) v)", "(vector-ref (vector CALL) 0)"]
TAIL = ["CALL", "(if #t CALL 0)", "(let ((u 1)) CALL)", "(begin 1 CALL)", "(cond (#f 0) (#t CALL))",
        "(and #t CALL)", "(or #f CALL)", "(let* ((u 1)) CALL)"]
FAILURES = ["(car 'boom)", "(list (car 'boom))", "(+ 1 (vector-ref 'boom 0))", "(error \"boom\" 1)"]


def active(prog, depth, events):
    """A procedure on the active path; events get what its run does to the
    active calls after it is entered."""
    pre = [returning(prog, rng.randint(0, 2))[0] for _ in range(rng.randint(0, 2))]
    statements = " ".join(f"({k})" for k in pre)
    for k in pre:  # each is entered and returns: no trace of it stays
        events.append(("push", k))
        events.append(("pop",))
    if depth == 0:
        form = rng.choice(FAILURES)
        return prog.define(lambda me: f"(begin {statements} {form})" if pre else form)
    child_events = []
    # the child is defined first, so its line is known; the kind of link decides the steps
    link = rng.choice(["non-tail", "tail", "map", "map-list", "for-each", "loop-tail", "loop-non-tail", "apply"])
    child = active(prog, depth - 1, child_events)
    cname = child[0]
    steps = []

    def body(me):
        call = f"({cname})"
        if link == "non-tail":
            form = rng.choice(NON_TAIL).replace("CALL", call)
            steps.extend([("push", child)])
        elif link == "tail":
            form = rng.choice(TAIL).replace("CALL", call)
            steps.extend([("replace", child)])
        elif link in ("map", "for-each"):
            proc = "map" if link == "map" else "for-each"
            form = f"({proc} (lambda (x) {call}) '(1))"
            steps.extend([("push", ("lambda", me[1])), ("replace", child)])
        elif link == "map-list":
            form = f"(map (lambda (x) (list {call})) '(1))"
            steps.extend([("push", ("lambda", me[1])), ("push", child)])
        elif link == "loop-tail":
            form = f"(let loop ((i 0)) (if (< i 2) (loop (+ i 1)) {call}))"
            steps.extend([("replace", ("loop", me[1])), ("replace", ("loop", me[1])), ("replace", ("loop", me[1])),
                          ("replace", child)])
        elif link == "loop-non-tail":
            form = f"(+ 1 (let loop ((i 0)) (if (< i 2) (loop (+ i 1)) {call})))"
            steps.extend([("push", ("loop", me[1])), ("replace", ("loop", me[1])), ("replace", child)])
        else:  # apply is a primitive: the call it makes is no tail call
            form = f"(apply {cname} '())"
            steps.extend([("push", child)])
        return f"(begin {statements} {form})" if pre else form

    me = prog.define(body)
    events.extend(steps)
    events.extend(child_events)
    return me


def expected_trace(root, events):
    """The active calls after the events, innermost first, at most ten."""
    stack = [root]
    for e in events:
        if e[0] == "push":
            stack.append(e[1] if isinstance(e[1], tuple) else (e[1], None))
        elif e[0] == "replace":
            stack[-1] = e[1]
        else:
            stack.pop()
    return list(reversed(stack))[:TRACE_LIMIT]


def lines_of(prog, trace):
    where = {f"p{i}": i + 1 for i in range(len(prog.lines))}
    return [(name, line if line is not None else where[name]) for name, line in trace]


with tempfile.TemporaryDirectory() as d:
    for n in range(40):
        prog = Program()
        # procedures that never run, before and after the ones that do
        for _ in range(rng.randint(0, 2)):
            returning(prog, 1)
        events = []
        root = active(prog, rng.randint(0, 12), events)
        for _ in range(rng.randint(0, 2)):
            returning(prog, 1)
        want = lines_of(prog, expected_trace(root, events))
        path = os.path.join(d, f"prog{n}.scm")
        with open(path, "w") as f:
            f.write("\n".join(prog.lines) + f"\n({root[0]})\n")
        st, out, err = run([path])
        got = [l for l in err.split("\n") if l.startswith(";   in ")]
        want_lines = [f";   in {name} at {path}:{line}" for name, line in want]
        check(f"program {n} status", st == 70, repr((st, err)))
        check(f"program {n} backtrace", got == want_lines, "\n" + "\n".join(prog.lines) + "\nwant:\n" +
              "\n".join(want_lines) + "\ngot:\n" + "\n".join(got))
        # the error object's list of places is the same record
        guarded = path.replace(".scm", "-g.scm")
        with open(guarded, "w") as f:
            f.write("\n".join(prog.lines) +
                    f"\n(write (guard (e (#t (error-object-backtrace e))) ({root[0]})))\n")
        st, out, err = run([guarded])
        want_list = "(" + " ".join(f'({name} "{guarded}" {line})' for name, line in want) + ")"
        check(f"program {n} error object", st == 0 and out == want_list, repr((st, out, err, want_list)))

finish()
