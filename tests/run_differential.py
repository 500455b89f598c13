#!/usr/bin/env python3
"""Differential run: the same input through kav with decoded bodies on and
off (KAV_NODES=on / off) must give byte-identical output, once the outputs
that follow the C stack's layout or the moment of a collection are masked:
collector and growth figures (the bytes of decoded bodies among them), the printed size and address of a
continuation, the report of a stack overflow (where it strikes), and the
names of temporary files, which differ between any two runs.

    run_differential.py KAV transcript FILE [--r7rs]
    run_differential.py KAV program FILE...     (bench programs, 1 iteration)
    run_differential.py KAV fuzz DIR...         (fuzz inputs, after the harness's setup)
"""
import os, re, subprocess, sys

HERE = os.path.dirname(os.path.abspath(__file__))

def transcript_input(path, r7rs):
    src = open(os.path.join(HERE, "run_transcript.py")).read().replace("\nmain()\n", "\n")
    g = {"__name__": "run_transcript"}
    exec(compile(src, "run_transcript.py", "exec"), g)
    cases = g["parse"](path, r7rs)
    return "".join(c[1] + "\n'" + g["MARK"] + "\n" for c in cases)

def fuzz_setup():
    text = open(os.path.join(HERE, "fuzz", "fuzz_eval.cpp")).read()
    body = text[text.index("fuzz_setup_text ="):text.index(";\n", text.index("fuzz_setup_text ="))]
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', body)
    return "".join(p.encode("latin-1").decode("unicode_escape") for p in parts)

FIGURES = re.compile(r"\d+ cpu mSec, \d+ cells, \d+ malloc, \d+ ports collected")
CONTINUATION = re.compile(r"#\[continuation \d+ @ [0-9a-f]+\]")
TMPNAME = re.compile(r"/tmp/kav\w+")
TIMES = re.compile(r";Evaluation took \d+ mSec \(\d+ in gc\)")

# the sanitizer's note on a jump off a deep stack, which comes at its own depth
ASAN_NOTE = re.compile(r"==\d+==WARNING: ASan is ignoring requested __asan_handle_no_return[^\n]*\n"
                       r"False positive error reports may follow\n"
                       r"For details see [^\n]*\n")

def mask(out):
    lines, skipping = [], False
    for line in ASAN_NOTE.sub("", out).split("\n"):
        if skipping:
            if line.startswith(";"):
                continue
            skipping = False
        if "stack overflow" in line:
            lines.append("<stack overflow>")
            skipping = True
            continue
        if line.startswith(";GC ") or line.startswith("; grew ") or line.endswith(" bytes of decoded bodies"):
            continue
        line = FIGURES.sub("<collection figures>", line)
        line = CONTINUATION.sub("#[continuation]", line)
        line = TMPNAME.sub("/tmp/kav<name>", line)
        line = TIMES.sub(";Evaluation took <time>", line)
        lines.append(line)
    return "\n".join(lines)

def run(kav, args, text, mode, cwd):
    env = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="offscreen", KAV_NODES=mode)
    p = subprocess.run([kav] + args, input=text.encode("latin-1"), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=env, timeout=600, cwd=cwd)
    return mask(p.stdout.decode("latin-1")) + "\n[status %d]" % p.returncode

def compare(name, kav, args, text, cwd):
    on = run(kav, args, text, "on", cwd)
    off = run(kav, args, text, "off", cwd)
    if on == off:
        return True
    a, b = on.split("\n"), off.split("\n")
    i = 0
    while i < min(len(a), len(b)) and a[i] == b[i]:
        i += 1
    print(f"{name}: outputs differ at line {i + 1}:")
    print("  decoded:   " + (a[i] if i < len(a) else "<end>"))
    print("  list only: " + (b[i] if i < len(b) else "<end>"))
    return False

def main():
    kav, kind, paths = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    ok = True
    if kind == "transcript":
        r7rs = "--r7rs" in paths
        path = [p for p in paths if p != "--r7rs"][0]
        text = transcript_input(path, r7rs)
        args = (["--r7rs"] if r7rs else []) + ["--transcript"]
        ok = compare(os.path.relpath(path), kav, args, text, os.path.join(HERE, "fixtures"))
    elif kind == "program":
        for path in paths:
            src = re.sub(r"^\(define iterations [0-9]+\)", "(define iterations 1)", open(path).read(), flags=re.M)
            ok &= compare(os.path.relpath(path), kav, ["--transcript"], src, os.path.dirname(path))
    elif kind == "fuzz":
        setup = fuzz_setup()
        for d in paths:
            for f in sorted(os.listdir(d)):
                data = open(os.path.join(d, f), "rb").read().decode("latin-1")
                ok &= compare(os.path.join(os.path.basename(d), f), kav, ["--transcript"], setup + "\n" + data, d)
    print("identical" if ok else "outputs differ")
    sys.exit(0 if ok else 1)

main()
