#!/usr/bin/env python3
"""Prints the folder-to-folder include arrows of the interpreter's sources,
with the number of #include lines behind each, and any arrow that runs
from a lower layer up to a higher one."""
import os
import re
import sys

LAYERS = {"storage": 0, "numbers": 1, "data": 1, "io": 2, "eval": 3, "toplevel": 4, "turtle": 4}
root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
arrows = {}
for folder in LAYERS:
    for name in sorted(os.listdir(os.path.join(root, folder))):
        if not name.endswith((".cpp", ".h")):
            continue
        with open(os.path.join(root, folder, name)) as f:
            for line in f:
                m = re.match(r'\s*#include\s+"(?:\.\./)?(\w+)/', line)
                target = m.group(1) if m else None
                if target in LAYERS and target != folder:
                    arrows[(folder, target)] = arrows.get((folder, target), 0) + 1
upward = 0
for (src, dst), n in sorted(arrows.items(), key=lambda a: (LAYERS[a[0][0]], a[0])):
    up = LAYERS[dst] > LAYERS[src]
    upward += up
    print("%-9s -> %-9s %3d%s" % (src, dst, n, "   UPWARD" if up else ""))
print("%d arrows, %d upward" % (len(arrows), upward))
