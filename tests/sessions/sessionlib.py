"""What the session scripts share: the kav under test (the first argument),
running it in a clean environment, and counting checks. Not a test itself
(tests/CMakeLists.txt leaves it out)."""
import os, subprocess, sys

kav = os.path.abspath(sys.argv[1])
_checks = 0
_fails = 0


def env_for(extra=None):
    """The environment kav runs in: no line editor, no graphics, the shipped
    initialisation file, then the variables of extra."""
    e = dict(os.environ, KAV_LINE_EDIT="0", KAV_GRAPHICS="none")
    e.pop("KAV_INIT_PATH", None)
    if extra:
        e.update(extra)
    return e


def run(args, stdin=b"", env=None, cmd=None, timeout=60, **options):
    """Runs cmd (kav by default) on args with stdin (text or bytes) as its
    input; (status, stdout, stderr), the streams as latin-1 text, or
    (None, "", "timed out"). The options go to subprocess.run."""
    if isinstance(stdin, str):
        stdin = stdin.encode()
    options.setdefault("stdout", subprocess.PIPE)
    try:
        p = subprocess.run((cmd or [kav]) + args, input=stdin, stderr=subprocess.PIPE, env=env_for(env),
                           timeout=timeout, **options)
    except subprocess.TimeoutExpired:
        return None, "", "timed out"
    return p.returncode, (p.stdout or b"").decode("latin-1"), p.stderr.decode("latin-1")


def write_file(folder, name, text):
    """Writes text to the file name in folder, making the folders name
    holds; returns its path."""
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


def check(name, cond, detail=""):
    """Counts a check; a failed one is written at once with its detail."""
    global _checks, _fails
    _checks += 1
    if not cond:
        _fails += 1
        print(f"FAIL {name}: {detail}")


def finish():
    """Writes the count and ends the script, with status 1 if a check failed."""
    print(f"{_checks - _fails} passed, {_fails} failed")
    sys.exit(1 if _fails else 0)
