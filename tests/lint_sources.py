#!/usr/bin/env python3
"""Rejects C++ exceptions and types with non-trivial destructors in the
interpreter's sources: errors and continuations leave frames by longjmp."""
import pathlib, re, sys

root = pathlib.Path(sys.argv[1])
banned = [r'\bthrow\b', r'\btry\s*\{', r'\bcatch\s*\(', r'std::string\b', r'std::vector\b',
          r'std::unique_ptr\b', r'std::shared_ptr\b', r'std::function\b', r'std::map\b',
          r'std::[io]?fstream\b', r'std::stringstream\b', r'std::lock_guard\b']
bad = 0
for d in ['storage', 'eval', 'io', 'numbers', 'data', 'toplevel', 'turtle']:
    for f in sorted((root / d).glob('*.[ch]*')):
        for n, line in enumerate(f.read_text(errors='replace').splitlines(), 1):
            code = line.split('//')[0]
            for pat in banned:
                if re.search(pat, code):
                    print(f'{f}:{n}: {line.strip()}')
                    bad += 1
print(f'{bad} banned constructs' if bad else 'clean')
sys.exit(1 if bad else 0)
