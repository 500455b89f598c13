#!/usr/bin/env python3
"""Line editing at the interactive prompt, driven through a pseudo-terminal:
cursor movement, history recall and its file, Tab completion, Ctrl-C on a
half-typed line, Ctrl-D, Ctrl-Z, and plain reading wherever editing is off.
Usage: console_line_editing.py PATH-TO-KAV (exit 0 when every check passes)."""
import fcntl, os, pty, select, shutil, signal, struct, sys, tempfile, termios, time

KAV = os.path.abspath(sys.argv[1])
TMP = tempfile.mkdtemp(prefix="kav-console-")
LEFT, UP = "\x1b[D", "\x1b[A"
failures = []
checks = []


class Session:
    """kav on a pseudo-terminal of 80 columns; expect() waits for text."""

    def __init__(self, env=None, args=(), job_control=False):
        e = dict(os.environ, TERM="xterm", KAV_HISTORY=os.path.join(TMP, "history"))
        e.pop("KAV_LINE_EDIT", None)
        for k, v in (env or {}).items():  # None takes a variable away
            if v is None:
                e.pop(k, None)
            else:
                e[k] = v
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            if job_control:
                self._shell_like([KAV, *args], e)
            os.execve(KAV, [KAV, *args], e)
        self.out = b""
        self.seen = 0

    @staticmethod
    def _shell_like(argv, env):
        # Runs kav in a process group of its own, as a shell would, and
        # resumes it after a stop, reporting whether the terminal was sane.
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        k = os.fork()
        if k == 0:
            os.setpgid(0, 0)
            os.tcsetpgrp(0, os.getpid())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            os.execve(argv[0], argv, env)
        try:
            os.setpgid(k, k)
        except OSError:
            pass
        while True:
            _, st = os.waitpid(k, os.WUNTRACED)
            if not os.WIFSTOPPED(st):
                os._exit(os.waitstatus_to_exitcode(st) & 0xFF)
            os.tcsetpgrp(0, os.getpgrp())
            lflag = termios.tcgetattr(0)[3]
            os.write(1, b"[stopped canonical=%d echo=%d]\r\n" % (bool(lflag & termios.ICANON), bool(lflag & termios.ECHO)))
            os.tcsetpgrp(0, k)
            os.killpg(k, signal.SIGCONT)

    def send(self, text):
        os.write(self.fd, text.encode("latin-1"))

    def expect(self, text, timeout=15):
        want = text.encode("latin-1")
        end = time.monotonic() + timeout
        while True:
            i = self.out.find(want, self.seen)
            if i >= 0:
                chunk = self.out[self.seen:i + len(want)]
                self.seen = i + len(want)
                return chunk.decode("latin-1")
            left = end - time.monotonic()
            if left <= 0 or not self._read(left):
                raise AssertionError(f"waited for {text!r}; got {self.out[self.seen:].decode('latin-1')!r}")

    def _read(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return False
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        self.out += data
        return bool(data)

    def finish(self, timeout=15):
        """Waits for the end; returns (exit status, everything not yet expected)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end and self._read(end - time.monotonic()):
            pass
        for _ in range(int(timeout * 10)):
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(st), self.out[self.seen:].decode("latin-1")
            time.sleep(0.1)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        raise AssertionError("kav did not end")


def check(name):
    def run(f):
        checks.append(name)
        try:
            f()
        except AssertionError as e:
            failures.append(name)
            print(f"FAIL {name}: {e}")
        else:
            print(f"ok   {name}")
        return f
    return run


def quit_session(s):
    s.send("(quit)\r")
    status, _ = s.finish()
    assert status == 0, f"exit status {status}"


@check("an edited line evaluates the edited text; up-arrow recalls it")
def _():
    s = Session()
    s.expect("> ")
    s.send("(list 1 3)" + LEFT + LEFT + "2 \r")
    s.expect("(1 2 3)\r\n> ")
    s.send(UP + "\r")
    s.expect("(1 2 3)\r\n> ")
    s.send("(+ 40 2)\r")
    s.expect("42\r\n> ")
    s.send(UP + UP + LEFT + LEFT + "4 \r")  # back to the list, edited again
    s.expect("(1 2 4 3)\r\n> ")
    quit_session(s)


@check("Tab completes a name defined a line before, lists several, beeps at none")
def _():
    s = Session()
    s.expect("> ")
    s.send("(define (kav-test-square x) (* x x))\r")
    s.expect("\r\n> ")
    s.send("(kav-test-sq\t5)\r")
    s.expect("25\r\n> ")
    s.send("(define kav-test-alpha 1) (define kav-test-beta 2)\r")
    s.expect("\r\n> ")
    s.send("kav-test-\t")
    listing = s.expect("kav-test-square")
    assert "kav-test-alpha" in listing and "kav-test-beta" in listing, listing
    s.send("\x15(displ\t\"x\")\r")  # a built-in name completes too
    s.expect("x#[unspecified]\r\n> ")
    s.send("kav-no-such-prefix\t")
    s.expect("\x07")
    s.send("\x15(quit)\r")
    status, _ = s.finish()
    assert status == 0


@check("Ctrl-C on a half-typed line reports, discards it and prompts again")
def _():
    s = Session()
    s.expect("> ")
    s.send("(car '(1 2")
    s.expect("(1 2")
    s.send("\x03")
    s.expect("ERROR: user interrupt\r\n> ")
    s.send("(+ 1 1)\r")
    got = s.expect("\r\n> ")
    assert "2\r\n" in got and "ERROR" not in got, got
    s.send("(let loop () (loop))\r")  # and during an evaluation
    s.expect("(loop))\r\n")
    s.send("\x03")
    s.expect("ERROR: user interrupt\r\n> ")
    s.send("'(still here)\r")
    s.expect("(still here)\r\n> ")
    quit_session(s)


@check("Ctrl-C during (system ...) ends the command, then reports")
def _():
    s = Session()
    s.expect("> ")
    # exec: a shell waiting on a child would finish it before obeying Ctrl-C
    s.send('(begin (display "go") (system "exec sleep 30"))\r')
    s.expect('30"))\r\ngo')  # the echo of the line, then its output
    s.send("\x03")
    s.expect("ERROR: user interrupt\r\n> ")  # well before the 30 seconds
    s.send('(system "exit 4")\r')
    s.expect("4\r\n> ")
    quit_session(s)


@check("a line holding two data prompts between them as without editing")
def _():
    s = Session()
    s.expect("> ")
    s.send("1 2\r")
    s.expect("1\r\n> 2\r\n> ")
    s.send("(+ 1\r2)\r")  # a continuation line gets no prompt
    got = s.expect("3\r\n> ")
    assert got.count("> ") == 1, got
    quit_session(s)


@check("Ctrl-D on an empty line ends the session with ;EXIT")
def _():
    s = Session()
    s.expect("> ")
    s.send("abc\x01\x04\x04\x04")  # deletes under the cursor while the line has text
    s.send("\x04")
    status, rest = s.finish()
    assert status == 0 and rest.endswith(";EXIT\r\n"), (status, rest)


@check("Ctrl-Z while typing leaves the shell a sane terminal; typing resumes")
def _():
    s = Session(job_control=True)
    s.expect("> ")
    s.send("(+ 1")
    s.expect("(+ 1")
    s.send("\x1a")
    s.expect("[stopped canonical=1 echo=1]")
    s.send(" 2)\r")
    s.expect("3\r\n> ")
    quit_session(s)


@check("a signal that ends kav mid-line puts the terminal back first")
def _():
    s = Session()
    s.expect("> ")
    s.send("(+ 1")
    s.expect("(+ 1")
    assert not termios.tcgetattr(s.fd)[3] & termios.ICANON, "editor not in raw mode"
    os.kill(s.pid, signal.SIGTERM)
    _, st = os.waitpid(s.pid, 0)
    lflag = termios.tcgetattr(s.fd)[3]
    os.close(s.fd)
    assert os.WIFSIGNALED(st) and os.WTERMSIG(st) == signal.SIGTERM, st
    assert lflag & termios.ICANON and lflag & termios.ECHO, "terminal left raw"


@check("history survives a restart; the file keeps the last 1000 lines")
def _():
    hist = os.path.join(TMP, "restart-history")
    with open(hist, "w") as f:
        f.write("_HiStOrY_V2_\n" + "".join(f"(quote\\040old-{i})\n" for i in range(1200)))
    s = Session(env={"KAV_HISTORY": hist})
    s.expect("> ")
    s.send(UP + "\r")
    s.expect("old-1199\r\n> ")
    s.send("(define kav-remembered 7)\r")
    s.expect("\r\n> ")
    quit_session(s)
    lines = open(hist).read().splitlines()
    assert len(lines) <= 1001 and lines[-1] == "(quit)", (len(lines), lines[-3:])
    s = Session(env={"KAV_HISTORY": hist})
    s.expect("> ")
    s.send(UP + UP + "\r")
    s.expect("(define kav-remembered 7)")
    s.send("kav-remembered\r")
    s.expect("7\r\n> ")
    s.send("\x04")
    status, _ = s.finish()
    assert status == 0


@check("the history file is ~/.kav_history by default; KAV_HISTORY empty keeps none")
def _():
    home = os.path.join(TMP, "home")
    os.mkdir(home)
    for value, kept in ((None, True), ("", False)):
        s = Session(env={"HOME": home, "KAV_HISTORY": value})
        s.expect("> ")
        s.send("(+ 2 2)\r")
        s.expect("4\r\n> ")
        quit_session(s)
        path = os.path.join(home, ".kav_history")
        assert os.path.exists(path) == kept, (value, os.listdir(home))
        if kept:
            assert open(path).read().splitlines()[-2:] == ["(+\\0402\\0402)", "(quit)"], open(path).read()
            os.remove(path)


@check("an unwritable history file is skipped silently")
def _():
    s = Session(env={"KAV_HISTORY": os.path.join(TMP, "no-such-dir", "history")})
    s.expect("> ")
    s.send("(+ 2 3)\r")
    s.expect("5\r\n> ")
    s.send("(quit)\r")
    status, rest = s.finish()
    assert status == 0 and "ERROR" not in rest and "WARNING" not in rest, (status, rest)


@check("a history name that is a device or a FIFO is skipped: no hang, nothing read or written")
def _():
    fifo = os.path.join(TMP, "history-fifo")
    os.mkfifo(fifo)
    for name in (fifo, "/dev/zero", "/dev/null"):
        s = Session(env={"KAV_HISTORY": name})
        s.expect("> ", timeout=5)
        s.send("(+ 2 3)\r")
        s.expect("5\r\n> ")
        s.send(UP + "\r")  # nothing came from the name: the line typed before
        s.expect("5\r\n> ")
        s.send("(quit)\r")
        status, rest = s.finish(timeout=5)
        assert status == 0 and "ERROR" not in rest, (name, status, rest)
    assert os.path.exists(fifo), "the FIFO was replaced"


@check("no editing with KAV_LINE_EDIT=0, TERM=dumb or program arguments")
def _():
    for env, args in (({"KAV_LINE_EDIT": "0"}, ()), ({"TERM": "dumb"}, ()), ({}, ("--plain",))):
        hist = os.path.join(TMP, "plain-history")
        s = Session(env=dict(env, KAV_HISTORY=hist), args=args)
        s.expect("> ")
        s.send("(+ 40 2)\r")
        s.expect("42\r\n")
        s.send(UP + "\r'done\r")  # the arrow key reaches the reader as bytes
        s.expect("done\r\n")
        s.send("(quit)\r")
        status, rest = s.finish()
        assert status == 0, (env, args, status)
        assert s.out.count(b"42\r\n") == 1, (env, args, s.out)
        assert not os.path.exists(hist), (env, args, "history written")


shutil.rmtree(TMP, ignore_errors=True)
print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
