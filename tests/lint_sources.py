#!/usr/bin/env python3
"""Rejects C++ exceptions and types with non-trivial destructors in the
interpreter's sources, since errors and continuations leave frames by
longjmp, and any setjmp outside the routines listed below, the few frames
such a jump may land in."""
import pathlib, re, sys

root = pathlib.Path(sys.argv[1])
banned = [r'\bthrow\b', r'\btry\s*\{', r'\bcatch\s*\(', r'std::string\b', r'std::vector\b',
          r'std::unique_ptr\b', r'std::shared_ptr\b', r'std::function\b', r'std::map\b',
          r'std::[io]?fstream\b', r'std::stringstream\b', r'std::lock_guard\b']
# (file, routine) of every setjmp: the top level's restart point, taken by
# the loop and by the harnesses' calls; continuation capture; guard's
# escape point; and the collector's register spill, which is never jumped to.
setjmp_sites = {
    ('toplevel/toplevel.cpp', 'top_level'),
    ('toplevel/toplevel.cpp', 'call_at_top_level'),
    ('eval/cont.cpp', 'take_continuation'),
    ('eval/control.cpp', 'run_guard'),
    ('storage/gc.cpp', 'mark_registers_and_stack'),
}


def without_attributes(line):
    """line without its __attribute__((...)) and [[...]] parts."""
    while '__attribute__' in line:
        i = line.index('__attribute__')
        j, depth = line.index('(', i), 0
        for j in range(j, len(line)):
            depth += {'(': 1, ')': -1}.get(line[j], 0)
            if depth == 0:
                break
        line = line[:i] + line[j + 1:]
    return re.sub(r'\[\[.*?\]\]', '', line)


def routine_at(lines, n):
    """The name of the routine whose definition begins last before line n."""
    for line in reversed(lines[:n]):
        if line[:1] not in ' \t}#/' and '(' in line and not line.rstrip().endswith(';'):
            head = without_attributes(line).split('(')[0].split()
            return head[-1] if head else ''
    return ''


bad = 0
for d in ['storage', 'eval', 'io', 'numbers', 'data', 'toplevel', 'turtle']:
    for f in sorted((root / d).glob('*.[ch]*')):
        lines = f.read_text(errors='replace').splitlines()
        for n, line in enumerate(lines, 1):
            code = line.split('//')[0]
            for pat in banned:
                if re.search(pat, code):
                    print(f'{f}:{n}: {line.strip()}')
                    bad += 1
            if re.search(r'\b(?:sig)?setjmp\s*\(', code):
                where = (f'{d}/{f.name}', routine_at(lines, n - 1))
                if where not in setjmp_sites:
                    print(f'{f}:{n}: setjmp in {where[1] or "no routine"}, not a listed site: {line.strip()}')
                    bad += 1
print(f'{bad} faults' if bad else 'clean')
sys.exit(1 if bad else 0)
