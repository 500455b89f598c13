#!/usr/bin/env python3
"""Libraries as files: define-library's scopes (private names, a private
helper in each of two libraries, an exported macro that uses a private
procedure, a set! of an exported variable seen by importers), every form of
import set, the three places a library is found and their order, several
libraries in one file, include and include-ci, cond-expand and
include-library-declarations, eval in an environment of import sets, and
the errors: a cycle, an unknown library, two bindings under one name, a
library whose body fails."""
import os, tempfile
from sessionlib import run, check, finish, write_file

SHAPES = """(define-library (geometry shapes)
  (export area make-square square? (rename side square-side) counter bump! twice-area helper-of-shapes)
  (import (scheme base))
  (begin
    (define helper 'shapes)
    (define counter 0)
    (define (bump!) (set! counter (+ counter 1)))
    (define-record-type square (make-square side) square? (side side))
    (define (area s) (* (side s) (side s)))
    (define (double x) (* 2 x))
    (define-syntax twice-area
      (syntax-rules () ((_ s) (double (area s)))))
    (define (helper-of-shapes) helper)))
"""

WORDS = """(define-library (text words)
  (export shout helper-of-words)
  (import (scheme base) (scheme char))
  (begin
    (define helper 'words)
    (define (shout s) (string-upcase s))
    (define (helper-of-words) helper)))
"""


def program(root, text, name="prog.scm"):
    return write_file(root, name, "(import (scheme base) (scheme write))\n" + text)


def kav_file(path, args=(), env=None):
    return run(list(args) + [path], env=env)


with tempfile.TemporaryDirectory() as d:
    write_file(d, "geometry/shapes.sld", SHAPES)
    write_file(d, "text/words.sld", WORDS)

    # --- scopes ---
    prog = program(d, """(import (geometry shapes) (text words))
(define (show x) (write x) (newline))
(show (area (make-square 3)))
(show (square-side (make-square 4)))
(show (list (helper-of-shapes) (helper-of-words)))
(show (twice-area (make-square 2)))
(show (let ((double 'mine) (area 'mine)) (twice-area (make-square 1))))
(show counter) (bump!) (bump!) (show counter)
(show (shout "hi"))
(show (guard (e (#t (list (error-object-message e) (error-object-irritants e)))) helper))
(show (guard (e (#t (error-object-irritants e))) double))
(show (guard (e (#t (error-object-irritants e))) side))
""")
    st, out, err = kav_file(prog)
    check("scopes", (st, out, err),
          (0, '9\n4\n(shapes words)\n8\n2\n0\n2\n"HI"\n("unbound variable" (helper))\n(double)\n(side)\n', ""))

    # A body runs once, however many import it; a program's own definition
    # of a name a library keeps private changes nothing there.
    write_file(d, "count/base.sld", """(define-library (count base) (export n) (import (scheme base) (scheme write))
  (begin (display "base runs ") (define n 1)))""")
    write_file(d, "count/a.sld", """(define-library (count a) (export a) (import (scheme base) (count base)) (begin (define a (+ n 1))))""")
    write_file(d, "count/b.sld", """(define-library (count b) (export b) (import (scheme base) (count base)) (begin (define b (+ n 2))))""")
    prog = program(d, """(define helper 'program)
(import (count a) (count b) (count base) (geometry shapes))
(write (list a b n helper (helper-of-shapes)))""")
    st, out, err = kav_file(prog)
    check("once", (st, out, err), (0, "base runs (2 3 1 program shapes)", ""))

    # The importing file's lines go on counting after a library is read.
    prog = program(d, "(import (text words))\n\n(car 5)\n", "after.scm")
    st, out, err = kav_file(prog)
    check("line after an import", f'"{prog}", line 4: ERROR: car: Wrong type in arg1 5' in err, err)

    # A library defined again at the prompt replaces the old one's names.
    st, out, err = run([], stdin="""(define-library (re def) (export v) (import (scheme base)) (begin (define v 1)))
(import (re def))
(define-library (re def) (export v) (import (scheme base)) (begin (define v 2)))
(import (re def))
v
""")
    check("library defined again", (st, out.split("\n")[-2] if out else out, err), (0, "> 2", ""))

    # --- import sets ---
    cases = [
        ("(only (geometry shapes) area make-square)", "(area (make-square 2))", "4"),
        ("(only (geometry shapes) area)", "(procedure? make-square)", "ERROR: unbound variable:  make-square"),
        ("(except (geometry shapes) area)", "(square? (make-square 1))", "#t"),
        ("(except (geometry shapes) area)", "(procedure? area)", "ERROR: unbound variable:  area"),
        ("(prefix (geometry shapes) g:)", "(g:area (g:make-square 5))", "25"),
        ("(prefix (geometry shapes) g:)", "(procedure? area)", "ERROR: unbound variable:  area"),
        ("(rename (geometry shapes) (area size) (make-square sq))", "(size (sq 6))", "36"),
        ("(rename (geometry shapes) (area size))", "(procedure? area)", "ERROR: unbound variable:  area"),
        ("(prefix (rename (only (geometry shapes) area make-square) (area size)) g:)", "(g:size (g:make-square 7))", "49"),
        ("(prefix (scheme base) s:)", "(s:car '(1 2))", "1"),
        ("(rename (only (scheme base) car) (car first))", "(first '(3))", "3"),
        ("(only (geometry shapes) volume)", "1", "ERROR: import: not exported by (geometry shapes) volume"),
        ("(except (geometry shapes) volume)", "1", "ERROR: import: not exported by (geometry shapes) volume"),
        ("(rename (geometry shapes) (volume v))", "1", "ERROR: import: not exported by (geometry shapes) volume"),
        ("(only (geometry shapes) 5)", "1", "ERROR: import: malformed import set (only (geometry shapes) 5)"),
    ]
    for i, (import_set, expr, want) in enumerate(cases):
        prog = program(d, f"(import {import_set})\n(write {expr})\n", f"set{i}.scm")
        st, out, err = kav_file(prog)
        got = out if st == 0 else err.strip().split("\n")[0].split(": ", 1)[-1]
        if want.startswith("ERROR"):
            got = err.strip().split("\n")[0]
            check(f"import {import_set}", want in got, got)
        else:
            check(f"import {import_set}", (st, got, err), (0, want, ""))

    # An import of two libraries exporting different bindings of one name.
    write_file(d, "one/x.sld", "(define-library (one x) (export name) (import (scheme base)) (begin (define name 1)))")
    write_file(d, "two/x.sld", "(define-library (two x) (export name) (import (scheme base)) (begin (define name 2)))")
    for text in ("(import (one x) (two x))", "(import (one x))\n(import (two x))"):
        st, out, err = kav_file(program(d, text + "\n(write name)\n", "clash.scm"))
        check(f"clash {text!r}", st == 70 and
              "ERROR: import: two different bindings imported under one name: name (one x) (two x)" in err, err)
    write_file(d, "both/x.sld", "(define-library (both x) (export name) (import (scheme base) (one x) (two x)) (begin))")
    st, out, err = kav_file(program(d, "(import (both x))", "clash2.scm"))
    check("clash inside a library", "two different bindings imported under one name: name (one x) (two x)" in err, err)
    st, out, err = kav_file(program(d, "(import (one x) (only (one x) name) (prefix (two x) t:))\n(write (list name t:name))\n",
                                    "noclash.scm"))
    check("same binding twice, the other prefixed", (st, out), (0, "(1 2)"))

    # --- errors ---
    write_file(d, "cyc/a.sld", "(define-library (cyc a) (export a) (import (scheme base) (cyc b)) (begin (define a 1)))")
    write_file(d, "cyc/b.sld", "(define-library (cyc b) (export b) (import (scheme base) (cyc c)) (begin (define b 1)))")
    write_file(d, "cyc/c.sld", "(define-library (cyc c) (export c) (import (scheme base) (cyc a)) (begin (define c 1)))")
    st, out, err = kav_file(program(d, "(import (cyc a))", "cycle.scm"))
    check("cycle", st == 70 and
          "ERROR: import: libraries import each other in a cycle: (cyc a) (cyc b) (cyc c) (cyc a)" in err, err)

    st, out, err = kav_file(program(d, "(import (no such))", "unknown.scm"), env={"KAV_LIBRARY_PATH": "/nonexistent/p"})
    check("unknown", st == 70 and
          f'ERROR: import: unknown library (no such): no no/such.sld or .scm in "{d}" "/nonexistent/p"' in err, err)

    write_file(d, "bad/body.sld", """(define-library (bad body)
  (export f)
  (import (scheme base))
  (begin
    (define (f) 1)

    (car '())))
""")
    st, out, err = kav_file(program(d, "(import (bad body))", "badbody.scm"))
    bad = os.path.join(d, "bad/body.sld")
    check("body error names the file and line", st == 70 and f'"{bad}", line 7: ERROR: car: Wrong type in arg1 ()' in err, err)
    write_file(d, "bad/call.sld", """(define-library (bad call)
  (export g)
  (import (scheme base))
  (begin
    (define (g x)
      (vector-ref x 0))))
""")
    st, out, err = kav_file(program(d, "(import (bad call))\n(g 5)\n", "badcall.scm"))
    check("backtrace names the library's file", f";   in g at {os.path.join(d, 'bad/call.sld')}:5" in err, err)
    write_file(d, "bad/read.sld", "(define-library (bad read) (export x) (begin (define x (")
    st, out, err = kav_file(program(d, "(import (bad read))", "badread.scm"))
    check("read error names the library's file",
          f'"{os.path.join(d, "bad/read.sld")}", line 1: ERROR: ' in err and "end of file" in err, err)
    write_file(d, "bad/export.sld", "(define-library (bad export) (export nowhere) (import (scheme base)) (begin))")
    st, out, err = kav_file(program(d, "(import (bad export))", "badexport.scm"))
    check("export of nothing", "exports a name it does not define: (bad export) nowhere" in err, err)
    write_file(d, "bad/name.sld", "(define-library (other name) (export x) (begin (define x 1)))")
    st, out, err = kav_file(program(d, "(import (bad name))", "badname.scm"))
    check("file without its library", "file does not define the library" in err, err)

    # --- several libraries in one file, include, cond-expand ---
    write_file(d, "multi/one.sld", """(define-library (multi base) (export base) (import (scheme base)) (begin (define base 10)))
(define-library (multi one)
  (include-library-declarations "one-exports.scm")
  (import (scheme base) (multi base))
  (cond-expand (kav (include "one-body.scm")) (else (begin (define one 'other))))
  (cond-expand ((library (multi base)) (include-ci "one-ci.scm"))))
""")
    write_file(d, "multi/one-exports.scm", "(export one loud)")
    write_file(d, "multi/one-body.scm", "(define one (+ base 1))\n")
    write_file(d, "multi/one-ci.scm", "(define LOUD 'QUIET)\n")
    prog = program(d, "(import (multi one))\n(write (list one loud))\n", "multi.scm")
    st, out, err = kav_file(prog)
    check("several libraries, include, cond-expand", (st, out, err), (0, "(11 quiet)", ""))

    write_file(d, "inlib/lib.sld", """(define-library (inlib lib) (export get vec deep) (import (scheme base))
  (begin (define helper 'inlib) (include "lib-impl.scm")))""")
    write_file(d, "inlib/lib-impl.scm", "(define (get) helper)\n(define (vec) `#(1 ,helper ,@(list (get))))\n"
                                   "(define (deep) (include \"lib-deep.scm\") (list z))\n")
    write_file(d, "inlib/lib-deep.scm", "(define z helper)\n")
    st, out, err = kav_file(program(d, "(import (inlib lib))\n(define helper 'program)\n(write (list (get) (vec) (deep)))\n",
                                    "inlib.scm"))
    check("include in a library's body", (st, out, err), (0, "(inlib #(1 inlib inlib) (inlib))", ""))

    write_file(d, "part.scm", "(define part-x 5)\n(define (part-f) (* 2 part-x))\n")
    write_file(d, "inner/body.scm", "(define y 3)\n")
    prog = write_file(d, "inc.scm", """(include "part.scm")
(define (g) (include "inner/body.scm") (* y (part-f)))
(write (list part-x (g)))
""")
    st, out, err = kav_file(prog)
    check("include beside the includer", (st, out, err), (0, "(5 30)", ""))
    st, out, err = run(["-e", '(include "nowhere.scm")'])
    check("include of no file", st == 70 and "nowhere.scm" in err, err)

    # --- eval in environments of import sets ---
    prog = program(d, """(import (scheme eval))
(define e (environment '(only (geometry shapes) area make-square)))
(write (eval '(area (make-square 3)) e))
(write (guard (x (#t (error-object-irritants x))) (eval '(car '(1)) e)))
(eval '(define local 4) e)
(write (eval 'local e))
(write (guard (x (#t (error-object-irritants x))) local))
(write (eval '(+ 1 2) (environment '(scheme base))))
(write (eval '(s:car '(7)) (environment '(prefix (scheme base) s:))))
""", "envs.scm")
    st, out, err = kav_file(prog)
    check("environment", (st, out, err), (0, "9(car)4(local)37", ""))

with tempfile.TemporaryDirectory() as d:
    # --- where libraries are found, and in which order ---
    for place in ("beside", "path1", "path2", "incl1", "incl2"):
        write_file(d, f"{place}/where/am.sld",
              f"(define-library (where am) (export here) (import (scheme base)) (begin (define here '{place})))")
        write_file(d, f"{place}/only/{place}.sld",
              f"(define-library (only {place}) (export it) (import (scheme base)) (begin (define it '{place})))")
    prog = write_file(d, "beside/p.scm", "(import (scheme write) (where am) (only path2) (only incl2))\n(write (list here it))\n")
    env = {"KAV_LIBRARY_PATH": f"{d}/path1:{d}/path2"}
    st, out, err = run(["-I", f"{d}/incl1", f"-I{d}/incl2", prog], env=env)
    check("found beside first", (st, out, err), (0, "(beside incl2)", ""))
    os.remove(f"{d}/beside/where/am.sld")
    st, out, err = run(["-I", f"{d}/incl1", "-I", f"{d}/incl2", prog], env=env)
    check("then KAV_LIBRARY_PATH", (st, out), (0, "(path1 incl2)"))
    os.remove(f"{d}/path1/where/am.sld")
    os.remove(f"{d}/path2/where/am.sld")
    st, out, err = run(["--r7rs", "-I", f"{d}/incl1", "-I", f"{d}/incl2", prog], env=env)
    check("then -I, in order", (st, out), (0, "(incl1 incl2)"))
    os.rename(f"{d}/incl1/where/am.sld", f"{d}/incl1/where/am.scm")
    st, out, err = run(["-I", f"{d}/incl1", "-I", f"{d}/incl2", prog], env=env)
    check(".scm when no .sld", (st, out), (0, "(incl1 incl2)"))
    st, out, err = run(["-I", f"{d}/incl1", "-e", "(import (scheme write) (where am)) (write (list here (command-line)))"])
    check("-I before -e", (st, out), (0, '(incl1 ("' + run.__globals__["kav"] + '"))'))
    st, out, err = run(["-I"])
    check("-I without a directory", (st, "-I needs a directory" in err), (1, True))
    st, out, err = run(["-I", f"{d}/incl1"], stdin="(import (where am))\nhere\n")
    check("-I then the prompt", (st, out.split("\n")[-2] if out else out), (0, "> incl1"))

finish()
