#!/usr/bin/env python3
"""save-graphics!: a known figure written as PNG reads back pixel for pixel,
in text mode too, and a second save over the same file replaces it."""
import os, struct, tempfile, zlib

from sessionlib import run, check, finish

def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, ctype = head[:4]
    assert depth == 8 and ctype == 2, f"depth {depth} colour type {ctype}"
    raw, stride, rows, prev = zlib.decompress(idat), 3 * w, [], bytearray(3 * w)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(w)])
        prev = line
    return w, h, rows

PROGRAM = """
(graphics-mode!)
(move-to! 100 100)
(draw-to! 300 100) (draw-to! 300 300) (draw-to! 100 300) (draw-to! 100 100)
(set-dot! 5 7 4)
(set-color! 9)
(move-to! 639 0) (draw-to 630 0)
(text-mode!)
(define saved (list (save-graphics! "figure.png") (save-graphics! "over.png")))
(graphics-mode!)
(clear-graphics!)
(write (cons (save-graphics! "over.png") saved))
"""

WHITE, BLACK, RED, LIGHT_BLUE = (255, 255, 255), (0, 0, 0), (0xAA, 0, 0), (0x55, 0x55, 0xFF)

with tempfile.TemporaryDirectory() as d:
    st, out, err = run(["--png-test"], PROGRAM, env={"KAV_GRAPHICS": "offscreen"}, cwd=d)
    check("saves answer #t", "(#t #t #t)" in out, repr(out + err))
    w, h, rows = read_png(os.path.join(d, "figure.png"))
    check("size", (w, h) == (640, 480), (w, h))
    want = {}
    for i in range(100, 301):
        for pt in ((i, 100), (i, 300), (100, i), (300, i)):
            want[pt] = WHITE
    want[(5, 7)] = RED
    for x in range(630, 640):
        want[(x, 0)] = LIGHT_BLUE
    got = {(x, y): rows[y][x] for y in range(h) for x in range(w) if rows[y][x] != BLACK}
    check("figure pixels", got == want,
          f"{len(got)} lit, missing {sorted(set(want) - set(got))[:5]}, extra {sorted(set(got) - set(want))[:5]}, "
          f"wrong {[(k, got[k]) for k in want if k in got and got[k] != want[k]][:5]}")
    _, _, over = read_png(os.path.join(d, "over.png"))
    check("saving over a file writes the current picture", all(px == BLACK for row in over for px in row))

finish()
