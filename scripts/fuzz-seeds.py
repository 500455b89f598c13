#!/usr/bin/env python3
"""Builds the fuzz targets' seed corpus from the transcript cases, the reader
fixtures and the benchmark programs: one file per transcript group (the rows
under one ';; --- name ---' heading), one per fixture and program.

    python3 scripts/fuzz-seeds.py        writes tests/fuzz/seeds/
"""
import glob, hashlib, os, re

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = os.path.join(root, "tests", "fuzz", "seeds")
os.makedirs(out, exist_ok=True)
for old in glob.glob(os.path.join(out, "*")):
    os.remove(old)

def put(name, text):
    if not text.strip():
        return
    data = text.encode("latin-1")
    tag = hashlib.sha1(data).hexdigest()[:8]
    with open(os.path.join(out, f"{name}-{tag}"), "wb") as f:
        f.write(data)

for path in sorted(glob.glob(os.path.join(root, "tests", "scheme", "*.scm"))):
    topic = os.path.splitext(os.path.basename(path))[0]
    groups, cur = [], []
    for line in open(path, encoding="latin-1"):
        if re.match(r";; --- .* ---", line) and cur:
            groups.append("".join(cur))
            cur = []
        # expectations are comments to the reader; drop them to keep seeds short
        cur.append(re.sub(r"\s*;(=>|error:|warning:|~).*$", "", line.rstrip("\n")) + "\n")
    groups.append("".join(cur))
    for i, g in enumerate(groups):
        put(f"{topic}{i:02d}", g)

for pattern in ("tests/fixtures/*/*", "bench/programs/*.scm"):
    for path in sorted(glob.glob(os.path.join(root, pattern))):
        put(os.path.splitext(os.path.basename(path))[0], open(path, encoding="latin-1").read())
