#!/usr/bin/env python3
"""Transcript runner: feeds a table of Scheme cases to one kav process and
checks what each case printed.

A case is one or more input lines followed by its expectation:
    (+ 1 2)                 ;=> 3
    (car 5)                 ;error: car: Wrong type in arg1 5
    (display "a")           ;=> a#[unspecified]
    (define x 1)            (no expectation: output is not checked)
The expectation stands on the case's last line, after the datum, or on the
lines right below it:
    (car 5)
    ;=> (a longer expectation...)
    ;.. a second expected line
';=> TEXT' wants exactly TEXT (plus ';..' lines) as the case's output: the
value the loop writes, preceded by whatever the case displayed, with the
prompts taken out and blank lines at either end dropped.
';error: TEXT' wants a line 'ERROR: TEXT' among the output lines.
';warning: TEXT' wants a line 'WARNING: TEXT'.
';~ TEXT' wants TEXT somewhere in the output (with its ';..' lines, the
lines together, in order).
A ';r7rs=> TEXT' line (or ';r7rs-error:' ..., any kind) below a row's
expectation replaces it when the runner is given --r7rs, which runs kav
in R7RS mode; rows without one want the same in both modes.
Lines starting with ';;' are comments; ';; --- name ---' heads a group.
Every failing row is reported as file:line: want ... got ..., and the run
goes on to the end.

Environment: the runner starts `kav` with the argument --transcript so no
banner is written, and with KAV_LINE_EDIT=0.
"""
import os, re, subprocess, sys

MARK = "kav-transcript-row-end"

EXP = r";(r7rs-?)?(=>|error:|warning:|~)(.*)$"
EXP_LINE = r"\s*;(r7rs-?)?(=>|error:|warning:|~)"

def parse(path, r7rs):
    """The cases as (line, code, expectation or None) for the mode: a row's
    ';r7rs=>' (';r7rs-error:' ...) expectation, on the lines below its
    plain one, holds in R7RS mode instead of the plain one."""
    cases, buf, start = [], [], None
    lines = open(path, encoding="latin-1").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        s = line.strip()
        if start is None and (s == "" or s.startswith(";;")):
            i += 1
            continue
        exps = {}
        m = re.search(EXP, line)
        if m and not in_string(line[:m.start()]):
            code = line[:m.start()]
        else:
            code, m = line, None
        if start is None:
            start = i + 1
        if code.strip() or m is None:
            buf.append(code)
        i += 1
        if m is None:
            # expectation on following lines?
            if i < len(lines) and re.match(EXP_LINE, lines[i]):
                continue
            # a case without expectation ends at a blank line or at a complete datum
            if balanced("\n".join(buf)):
                cases.append((start, "\n".join(buf), None))
                buf, start = [], None
            continue
        while m is not None:
            exp = (m.group(2), [m.group(3).strip()])
            while i < len(lines) and lines[i].startswith(";.."):
                exp[1].append(lines[i][3:].strip() if lines[i][3:4] == " " else lines[i][3:])
                i += 1
            exps["r7rs" if m.group(1) else "plain"] = exp
            m = re.match(r"\s*" + EXP, lines[i]) if i < len(lines) else None
            if m:
                i += 1
        exp = exps.get("r7rs", exps.get("plain")) if r7rs else exps.get("plain")
        cases.append((start, "\n".join(buf), exp))
        buf, start = [], None
    if buf and "".join(buf).strip():
        cases.append((start, "\n".join(buf), None))
    return cases

def in_string(text):
    q = False; esc = False; prev = ""
    for ch in text:
        if esc: esc = False; prev = ""; continue
        if ch == "\\": esc = True; continue
        if ch == '"': q = not q
        if ch == ";" and not q and prev != "#": return True  # a comment before the expectation
        prev = ch
    return q

def balanced(text):
    depth, q, esc, i = 0, False, False, 0
    while i < len(text):
        ch = text[i]
        if q:
            if esc: esc = False
            elif ch == "\\": esc = True
            elif ch == '"': q = False
        elif ch == '"': q = True
        elif ch == ";":
            while i < len(text) and text[i] != "\n": i += 1
        elif ch == "#" and text[i+1:i+2] == "\\": i += 2
        elif ch == "#" and text[i+1:i+2] == ";": i += 1  # a datum comment
        elif ch == "(": depth += 1
        elif ch == ")": depth -= 1
        i += 1
    return depth <= 0 and not q

def clean(chunk):
    out = []
    for line in chunk.split("\n"):
        while line.startswith("> "):
            line = line[2:]
        if line == ">":
            line = ""
        out.append(line)
    while out and out[0].strip() == "": out.pop(0)
    while out and out[-1].strip() == "": out.pop()
    return out

def main():
    kav, path = sys.argv[1], sys.argv[2]
    r7rs = "--r7rs" in sys.argv[3:]
    cases = parse(path, r7rs)
    text = "".join(c[1] + "\n'" + MARK + "\n" for c in cases)
    env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS=os.environ.get("KAV_GRAPHICS", "offscreen"))
    p = subprocess.run([kav] + (["--r7rs"] if r7rs else []) + ["--transcript"], input=text.encode("latin-1"), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=env, timeout=600)
    out = p.stdout.decode("latin-1")
    chunks = out.split(MARK + "\n")
    fails = 0
    name = os.path.relpath(path) + (" (r7rs)" if r7rs else "")
    for k, (line, code, exp) in enumerate(cases):
        if exp is None:
            continue
        got = clean(chunks[k]) if k < len(chunks) else ["<no output: kav stopped early>"]
        kind, want = exp
        ok = False
        if kind == "=>":
            ok = got == want
        elif kind == "error:":
            ok = ("ERROR: " + want[0]) in got
        elif kind == "warning:":
            ok = ("WARNING: " + want[0]) in got
        elif kind == "~":
            ok = "\n".join(want) in "\n".join(got)
        if not ok:
            fails += 1
            print(f"{name}:{line}: want {kind} {' | '.join(want)!r} got {' | '.join(got)!r}")
    checked = sum(1 for c in cases if c[2] is not None)
    print(f"{checked - fails} passed, {fails} failed")
    sys.exit(1 if fails else 0)

main()
