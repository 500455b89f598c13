#!/usr/bin/env python3
"""The graphics window under a virtual X server: graphics-mode! shows the
picture in a window, text-mode! hides it and graphics-mode! brings it back
unchanged; closing the window means text mode and ends nothing; the window
stays painted while kav waits for input; the keyboard interrupt reaches the
interpreter with the window open, and no other thread takes it; a program
that ends with its drawing shown waits, at a terminal, until the window is
closed or a key is pressed in it.
Screenshots come from the server's frame buffer file (-fbdir).

Exit 77 (skipped) where it cannot run: no xvfb-run, a kav built without
SDL2, or a virtual server that does not start."""
import array, ctypes, ctypes.util, os, pty, shutil, signal, struct, subprocess, sys, tempfile, threading, time

SKIP = 77
SCREEN_W, SCREEN_H = 800, 600
WHITE, LIGHT_RED = (255, 255, 255), (255, 0x55, 0x55)

def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)

def read_xwd(path):
    """An X window dump of 32 bits a pixel as (width, pixel words, colour masks)."""
    d = open(path, "rb").read()
    h = struct.unpack(">25I", d[:100])
    hsize, w, hgt, byte_order, bpp, bpl = h[0], h[4], h[5], h[7], h[11], h[12]
    masks, ncolors = h[14:17], h[19]
    assert bpp == 32 and bpl == 4 * w, f"{bpp} bits a pixel, {bpl} bytes a line"
    words = array.array("I", d[hsize + 12 * ncolors:hsize + 12 * ncolors + bpl * hgt])
    if (byte_order == 0) != (sys.byteorder == "little"):
        words.byteswap()
    return w, words, masks

def find(shot, colour):
    """The (x, y) of every pixel of that colour."""
    w, words, masks = shot
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    want = sum(c << s for c, s in zip(colour, shifts))
    mask = masks[0] | masks[1] | masks[2]
    return {(i % w, i // w) for i, v in enumerate(words) if v & mask == want}

def close_window(title, key=False):
    """Sends WM_DELETE_WINDOW to the top-level window of that title, as a
    window manager does when the user clicks its close button; with key,
    a press of the space bar in it instead."""
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + [
        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    class KeyEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                    ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                    ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                    ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int), ("pad", ctypes.c_long * 12)]
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte

    dpy = x.XOpenDisplay(None)
    root, parent = x.XDefaultRootWindow(dpy), ctypes.c_ulong()
    children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    x.XQueryTree(dpy, root, ctypes.byref(ctypes.c_ulong()), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(n))
    sent = 0
    for i in range(n.value):
        name = ctypes.c_char_p()
        if x.XFetchName(dpy, children[i], ctypes.byref(name)) and name.value == title.encode() and key:
            ev = KeyEvent(type=2, send_event=1, window=children[i], root=root, same_screen=1,
                          keycode=x.XKeysymToKeycode(dpy, 0x20))
            x.XSendEvent(dpy, children[i], 1, 1, ctypes.byref(ev))  # KeyPressMask
            sent += 1
        elif name.value == title.encode():
            ev = ClientMessage(type=33, send_event=1, window=children[i], format=32,
                               message_type=x.XInternAtom(dpy, b"WM_PROTOCOLS", 0))
            ev.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            x.XSendEvent(dpy, children[i], 0, 0, ctypes.byref(ev))
            sent += 1
    x.XFlush(dpy)
    x.XCloseDisplay(dpy)
    return sent

def inside(kav, fbdir):
    open(os.path.join(fbdir, "started"), "w").close()
    screen = os.path.join(fbdir, "Xvfb_screen0")
    env = dict(os.environ, KAV_LINE_EDIT="0", SDL_VIDEODRIVER="x11")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")  # the X libraries keep caches past exit
    for k in ("KAV_GRAPHICS", "WAYLAND_DISPLAY"):
        env.pop(k, None)
    p = subprocess.Popen([kav, "--window-test"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=env)
    fails = []
    output = []
    reader = threading.Thread(target=lambda: output.extend(iter(lambda: p.stdout.read1(4096), b"")), daemon=True)
    reader.start()

    def send(text):
        p.stdin.write(text.encode())
        p.stdin.flush()

    def wait_for(cond, what):
        # A bounded wait for the window to show what it should; the check is on content.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            rows = read_xwd(screen)
            if cond(rows):
                return rows
            time.sleep(0.1)
        fails.append(what)
        return read_xwd(screen)

    # A square of side 200 at (100, 100) in white, and a light red dot at the
    # picture's origin that tells where the window sits.
    send("(graphics-mode!)\n(set-dot! 0 0 12)\n(move-to! 100 100)\n"
         "(draw-to! 300 100) (draw-to! 300 300) (draw-to! 100 300) (draw-to! 100 100)\n")
    rows = wait_for(lambda r: len(find(r, WHITE)) >= 800 and find(r, LIGHT_RED), "the square never showed")
    origin = find(rows, LIGHT_RED)
    white = find(rows, WHITE)
    if len(origin) == 1:
        ox, oy = next(iter(origin))
        want = set()
        for i in range(100, 301):
            want |= {(ox + i, oy + 100), (ox + i, oy + 300), (ox + 100, oy + i), (ox + 300, oy + i)}
        if white != want:
            fails.append(f"square pixels: {len(white)} white, {len(want - white)} missing, {len(white - want)} extra")
    else:
        fails.append(f"origin dot seen {len(origin)} times")

    send("(text-mode!)\n")
    wait_for(lambda r: not find(r, WHITE), "text-mode! left the window shown")
    send("(graphics-mode!)\n")
    rows = wait_for(lambda r: find(r, WHITE) == white, "graphics-mode! did not bring the same picture back")

    # Closing the window means text mode; kav goes on and can show it again.
    if close_window("kav turtle graphics") != 1:
        fails.append("no window titled 'kav turtle graphics' to close")
    wait_for(lambda r: not find(r, WHITE), "closing did not take the window away")
    send("(display (list 'closed (where-x) (draw 1)))\n(graphics-mode!)\n")
    rows = wait_for(lambda r: find(r, WHITE) == white, "graphics-mode! after closing did not show the picture")

    # Only the interpreter's thread may take the keyboard interrupt: the
    # window's thread and any thread it starts block it.
    takers = []
    for tid in os.listdir(f"/proc/{p.pid}/task"):
        status = open(f"/proc/{p.pid}/task/{tid}/status").read()
        blocked = int(next(l.split()[1] for l in status.splitlines() if l.startswith("SigBlk:")), 16)
        if not blocked & (1 << (signal.SIGINT - 1)):
            takers.append(open(f"/proc/{p.pid}/task/{tid}/comm").read().strip())
    if len(takers) != 1:
        fails.append(f"threads that take SIGINT: {takers}")

    # The interrupt reaches the interpreter while the window is open.
    send("(define (spin) (spin))\n(begin (display \"spinning\") (force-output) (spin))\n")
    deadline = time.monotonic() + 30
    while b"spinning" not in b"".join(output) and time.monotonic() < deadline:
        time.sleep(0.05)
    p.send_signal(signal.SIGINT)
    send("(+ 40 2)\n")
    p.stdin.close()
    try:
        rc = p.wait(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        rc = "hung"
    reader.join(10)
    out = b"".join(output).decode("latin-1")
    if "(closed #f #f)" not in out:
        fails.append(f"after closing the window: {out[-300:]!r}")
    if "ERROR: user interrupt" not in out or "42" not in out:
        fails.append(f"interrupt with the window open: {out[-300:]!r}")
    if rc != 0:
        fails.append(f"exit status {rc}")
    fails += program_window(kav, env, screen, wait_for_blank(screen))
    for f in fails:
        print("FAIL", f)
    print(f"{0 if fails else 1} passed, {len(fails)} failed")
    return 1 if fails else 0

def wait_for_blank(screen):
    """Waits until no window shows white: the last kav's window is gone."""
    def wait():
        deadline = time.monotonic() + 30
        while find(read_xwd(screen), WHITE) and time.monotonic() < deadline:
            time.sleep(0.1)
    return wait

def program_window(kav, env, screen, wait_gone):
    """A program that ends with its drawing shown keeps the window while
    standard input is a terminal, until the window is closed or a key is
    pressed in it, and then exits with the program's status; with standard
    input a pipe it exits at once. SIGTERM ends the wait as it ends kav,
    Ctrl-C with status 130."""
    fails = []
    with tempfile.TemporaryDirectory() as d:
        prog = os.path.join(d, "draw.scm")
        with open(prog, "w") as f:
            f.write('(graphics-mode!) (move-to! 100 100) (draw-to! 300 100)\n'
                    '(display "drawn") (force-output) (quit 5)\n')
        for how in ("pipe", "close", "key", "term", "int"):
            wait_gone()
            master, slave = pty.openpty()
            stdin = subprocess.PIPE if how == "pipe" else slave
            p = subprocess.Popen([kav, prog], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
            os.close(slave)
            if how == "pipe":
                p.stdin.close()
            else:
                deadline = time.monotonic() + 30
                while not find(read_xwd(screen), WHITE) and time.monotonic() < deadline:
                    time.sleep(0.1)
                time.sleep(0.5)
                if p.poll() is not None:
                    fails.append(f"{how}: the program did not wait for its window (status {p.returncode})")
                elif how in ("term", "int"):
                    p.send_signal(signal.SIGTERM if how == "term" else signal.SIGINT)
                elif close_window("kav turtle graphics", key=how == "key") != 1:
                    fails.append(f"{how}: no window to dismiss")
            try:
                rc = p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                rc = "hung"
            os.close(master)
            out = p.stdout.read().decode("latin-1")
            if rc != {"term": -signal.SIGTERM, "int": 130}.get(how, 5) or out != "drawn":
                fails.append(f"{how}: status {rc}, output {out!r}")
    return fails

def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3]))
    kav = os.path.abspath(sys.argv[1])
    if not shutil.which("xvfb-run"):
        skip("xvfb-run is not installed (Debian package xvfb)")
    # kav opens SDL2 only when a window is first wanted
    with open(kav, "rb") as f:
        if b"libSDL2-2.0.so.0" not in f.read():
            skip("kav was built without SDL2, so it has no window")
    try:
        ctypes.CDLL("libSDL2-2.0.so.0")
    except OSError:
        skip("the SDL2 library is not installed")
    with tempfile.TemporaryDirectory() as fbdir:
        cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN_W}x{SCREEN_H}x24 -fbdir {fbdir}",
               sys.executable, os.path.abspath(__file__), "--inside", kav, fbdir]
        p = subprocess.run(cmd, timeout=300)
        if not os.path.exists(os.path.join(fbdir, "started")):
            skip("the virtual X server did not start")
        sys.exit(p.returncode)

main()
