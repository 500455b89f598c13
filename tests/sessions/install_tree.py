#!/usr/bin/env python3
"""cmake --install puts kav, Init.kav and the manual page under a prefix; the
installed program finds its initialisation file with no setting; the manual
page renders without a warning.
Usage: install_tree.py PATH-TO-KAV (the kav at the top of a build tree)."""
import os, shutil, subprocess, sys, tempfile

kav = os.path.abspath(sys.argv[1])
build = os.path.dirname(kav)
source_page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "doc", "kav.1")
prefix = tempfile.mkdtemp(prefix="kav-install-")
failures = []
checks = []

def check(ok, what):
    checks.append(what)
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)

def groff_warnings(page):
    p = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True, text=True)
    return p.returncode, p.stderr.strip()

try:
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
    check(r.returncode == 0, f"cmake --install: {r.stderr.strip()}")
    for f in ("bin/kav", "share/kav/Init.kav", "share/man/man1/kav.1"):
        check(os.path.isfile(os.path.join(prefix, f)), f"installed {f}")

    env = {k: v for k, v in os.environ.items() if k != "KAV_INIT_PATH"}
    env["KAV_LINE_EDIT"] = "0"
    r = subprocess.run([os.path.join(prefix, "bin", "kav")], input="(procedure? help-gr)\n(+ 1 2)\n",
                       capture_output=True, text=True, cwd=tempfile.gettempdir(), env=env, timeout=60)
    check(r.returncode == 0 and "ERROR" not in r.stderr, f"installed kav starts cleanly: {r.stderr.strip()!r}")
    check("> #t\n> 3\n> ;EXIT\n" in r.stdout, f"installed kav loads its Init.kav: {r.stdout[-60:]!r}")

    for page in (source_page, os.path.join(prefix, "share/man/man1/kav.1")):
        rc, warnings = groff_warnings(page)
        check(rc == 0 and warnings == "", f"groff -man -ww renders {os.path.relpath(page)} cleanly {warnings}")
finally:
    shutil.rmtree(prefix, ignore_errors=True)

print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
