#!/usr/bin/env python3
"""Prints the folder-to-folder include arrows of the interpreter's sources,
with the number of #include lines behind each, and marks any arrow that does
not run down to a lower layer; exits 1 when there is one. A folder may
include its own headers and those of the layers below it only."""
import os
import re
import sys

# The layers as the code stacks them, lowest first.
LAYERS = {"storage": 1, "numbers": 2, "data": 3, "turtle": 3, "io": 4, "eval": 5, "toplevel": 6}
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
wrong = 0
for (src, dst), n in sorted(arrows.items(), key=lambda a: (LAYERS[a[0][0]], a[0])):
    mark = "   UPWARD" if LAYERS[dst] > LAYERS[src] else "   SIDEWAYS" if LAYERS[dst] == LAYERS[src] else ""
    wrong += bool(mark)
    print("%-9s -> %-9s %3d%s" % (src, dst, n, mark))
print("%d arrows, %d not downward" % (len(arrows), wrong))
sys.exit(1 if wrong else 0)
