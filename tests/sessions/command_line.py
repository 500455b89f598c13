#!/usr/bin/env python3
"""The command line: --help, --version, -e, -, program files (a "#!" first
line, a user initialisation file), every way a program ends and its exit
status, the system's exit procedures, and arguments at the string limit."""
import os, signal, subprocess, tempfile, time

from sessionlib import kav, env_for, run, check, finish, write_file


# --help and --version answer at once, even with standard input left open.
for opt, want in (("--help", "Usage: kav"), ("--version", "KAV version 3c12\n")):
    p = subprocess.Popen([kav, opt], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=env_for())
    try:
        st = p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        st = "waited on standard input"
    out, err = p.stdout.read().decode(), p.stderr.read().decode()
    p.stdin.close()
    check(f"{opt} status", st == 0, st)
    check(f"{opt} text", out.startswith(want) and err == "", repr((out[:80], err)))
with open("/dev/full", "w") as full:
    p = subprocess.run([kav, "--version"], stdout=full, stderr=subprocess.PIPE, env=env_for(), timeout=60)
check("--version to a full disk", p.returncode == 74 and b"cannot write standard output" in p.stderr,
      (p.returncode, p.stderr))
st, out, err = run(["--help"])
for form in ("kav FILE", "kav -e EXPR", "kav - ", "--version"):
    check(f"usage names {form}", form in out, repr(out))

# -e: nothing but what the expressions write; the rest of the command line
# is (command-line); standard input is left to them.
st, out, err = run(["-e", '(display (+ 1 2)) (newline) (write (cdr (command-line)))', "a", "b c"])
check("-e output", (st, out, err) == (0, '3\n("-e" "(display (+ 1 2)) (newline) (write (cdr (command-line)))" "a" "b c")', ""),
      repr((st, out, err)))
st, out, err = run(["-e", "(display (read)) (display (read))"], "(1 2) x")
check("-e reads standard input", (st, out) == (0, "(1 2)x"), repr((st, out, err)))
st, out, err = run(["-e", '(display "a") (car 5) (display "b")'], "(display 'loop)")
check("-e error", st == 70 and out == "a" and "ERROR: car: Wrong type in arg1 5" in err, repr((st, out, err)))
check("-e error has no place", '", line' not in err, repr(err))
st, out, err = run(["-e", ""])
check("-e empty", (st, out, err) == (0, "", ""), repr((st, out, err)))
st, out, err = run(["-e", "(display 1"])
check("-e unfinished", st == 70 and out == "" and "ERROR:" in err, repr((st, out, err)))
st, out, err = run(["-e"])
check("-e alone", st == 1 and "-e needs an expression" in err, repr((st, out, err)))

# -: the program from standard input, no prompt, no echo; reports count its lines.
st, out, err = run(["-", "x"], '(define (sq n) (* n n))\n(display (sq 7))\n(sq 8)\n(display (cadr (program-arguments)))\n(car 1)\n(display "after")\n')
check("- from a pipe", st == 70 and out == "49-" and '"-", line 5: ERROR: car: Wrong type in arg1 1' in err,
      repr((st, out, err)))
st, out, err = run(["-"], "(display 1) (quit 4)")
check("- quit", (st, out) == (4, "1"), repr((st, out, err)))

with tempfile.TemporaryDirectory() as d:
    # A "#!" script made executable and run by its name; the first line
    # still counts in the line numbers of reports.
    prog = write_file(d, "hello",
                      '#!/usr/bin/env kav\n(display "hello ")\n(display (cddr (command-line)))\n(newline)\n(car 5)\n')
    os.chmod(prog, 0o755)
    path = os.path.dirname(kav) + os.pathsep + os.environ.get("PATH", "")
    st, out, err = run(["one", "two"], env={"PATH": path}, cmd=[prog])
    check("#! script output", out == "hello (one two)\n", repr((st, out, err)))
    check("#! script line count", f'"{prog}", line 5: ERROR: car: Wrong type in arg1 5' in err, repr(err))
    check("#! script status", st == 70, st)
    # A word count as a user writes one: lines by read-line, counts in a
    # hash table, written sorted, run as an executable script.
    text = write_file(d, "words.txt", "the cat and the hat\n\nThe end of the cat\nlast line, no newline")
    wc = write_file(d, "wc", """#!/usr/bin/env kav
(define (words line)
  (let loop ((cs (string->list line)) (word '()) (out '()))
    (define (flush) (if (null? word) out (cons (list->string (reverse word)) out)))
    (cond ((null? cs) (reverse (flush)))
          ((char-alphabetic? (car cs)) (loop (cdr cs) (cons (char-downcase (car cs)) word) out))
          (else (loop (cdr cs) '() (flush))))))
(define counts (make-hash-table))
(define port (open-input-file (caddr (command-line))))
(let loop ((line (read-line port)))
  (if (not (eof-object? line))
      (begin
        (for-each (lambda (w) (hash-table-update!/default counts w (lambda (n) (+ n 1)) 0)) (words line))
        (loop (read-line port)))))
(for-each (lambda (p) (display (cdr p)) (display " ") (display (car p)) (newline))
          (sort (hash-table->alist counts)
                (lambda (a b) (or (> (cdr a) (cdr b))
                                  (and (= (cdr a) (cdr b)) (string<? (car a) (car b)))))))
""")
    os.chmod(wc, 0o755)
    st, out, err = run([text], env={"PATH": path}, cmd=[wc])
    check("word count script", (st, err) == (0, "") and out ==
          "4 the\n2 cat\n1 and\n1 end\n1 hat\n1 last\n1 line\n1 newline\n1 no\n1 of\n", repr((st, out, err)))

    # Other first bytes are the program's, also from a pipe that cannot rewind.
    block = write_file(d, "block.scm", '#| a comment |#\n(display "block")\n')
    st, out, err = run([block])
    check("#| first", (st, out, err) == (0, "block", ""), repr((st, out, err)))
    st, out, err = run(["/dev/stdin"], '#t (display "piped")\n')
    check("# first from a pipe", (st, out, err) == (0, "piped", ""), repr((st, out, err)))

    # A user initialisation file loads first, and the program then runs.
    init = write_file(d, "init.kav", '(define greeting "from init")\n')
    use = write_file(d, "use.scm", '(display greeting)\n')
    st, out, err = run([use], "(display 'loop)", env={"KAV_INIT_PATH": init})
    check("user init then program", (st, out, err) == (0, "from init", ""), repr((st, out, err)))
    bad_init = write_file(d, "bad.kav", '(car 1)\n(define greeting "x")\n')
    st, out, err = run([use], "(display 'loop)", env={"KAV_INIT_PATH": bad_init})
    check("init error, program still runs", st == 70 and "line 1: ERROR: car" in err and "loop" not in out,
          repr((st, out, err)))
    st, out, err = run([use], "", env={"KAV_INIT_PATH": os.path.join(d, "none.kav")})
    check("missing init, program still runs", st == 70 and "Could not open file" in err, repr((st, out, err)))

    # Every way a program file stops ends kav, never the loop on standard
    # input (which here would display LOOP).
    cases = [
        ('(display "a")', 0, "a"),
        ('(display "a") (quit) (display "b")', 0, "a"),
        ('(display "a") (quit 9) (display "b")', 9, "a"),
        ('(display "a") (abort) (display "b")', 0, "a"),
        ('(display "a") (car 1) (display "b")', 70, "a"),
        ('(display "a") (foo) (display "b")', 70, "a"),
        ('(set! *exit-on-error* #f) (car 1)', 70, ""),
        ('(set! *exit-on-error* 3) (car 1)', 3, ""),
        ('(set! *exit-on-error* 255) (car 1)', 255, ""),
        ('(set! *exit-on-error* 256) (car 1)', 70, ""),
        ('(set! *exit-on-error* 0) (car 1)', 70, ""),
        ('(set! *exit-on-error* -1) (car 1)', 70, ""),
        ('(set! *exit-on-error* 1.5) (car 1)', 70, ""),
        ('(exit)', 0, ""),
        ('(exit #t)', 0, ""),
        ('(exit #f)', 1, ""),
        ('(exit 7)', 7, ""),
        ('(exit 263)', 7, ""),
        ('(exit 256)', 1, ""),
        ('(exit -256)', 1, ""),
        ('(exit -1)', 255, ""),
        ('(exit 1.5)', 1, ""),
        ('(emergency-exit 512)', 1, ""),
        ('(define (f n) (if (= n 0) (exit 6) (+ 1 (f (- n 1))))) (f 10000)', 6, ""),
        ('(dynamic-wind (lambda () (display "in ")) (lambda () (exit 3)) (lambda () (display "out")))', 3, "in out"),
        ('(display "kept") (emergency-exit 4) (display "b")', 4, "kept"),
        ('(dynamic-wind (lambda () #f) (lambda () (emergency-exit 2)) (lambda () (display "out")))', 2, ""),
        ('(emergency-exit)', 0, ""),
        ('(emergency-exit #f)', 1, ""),
        ('(define (arithmetic-error) (display "h")) (vector-ref (vector) 1)', 70, "h"),
    ]
    for i, (text, want, want_out) in enumerate(cases):
        f = write_file(d, f"case{i}.scm", text + "\n")
        st, out, err = run([f], '(display "LOOP")\n')
        check(f"program {text}", (st, out) == (want, want_out), repr((st, out, err)))
        st, out, err = run(["-e", text], '(display "LOOP")\n')
        check(f"-e {text}", (st, out) == (want, want_out), repr((st, out, err)))

    # A keyboard interrupt ends a program with 130, also when a handler runs.
    spin = write_file(d, "spin.scm",
                      '(define (user-interrupt) (display "handled"))\n(display "spinning") (force-output)\n'
                      '(define (f) (f))\n(f)\n')
    p = subprocess.Popen([kav, spin], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=env_for())
    deadline = time.monotonic() + 30
    out = b""
    while b"spinning" not in out and time.monotonic() < deadline:
        out += os.read(p.stdout.fileno(), 100)
    p.send_signal(signal.SIGINT)
    p.stdin.write(b'(display "LOOP")\n')
    p.stdin.close()
    try:
        st = p.wait(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        st = "hung"
    out += p.stdout.read()
    err = p.stderr.read().decode()
    check("interrupt status", st == 130, st)
    check("interrupt report", out == b"spinninghandled" and "ERROR: user interrupt" in err, repr((out, err)))

# Arguments as long as a string may be arrive whole; one longer is refused
# with status 1 before anything runs. The longest one Linux passes is
# 131071 bytes, which a larger string limit holds too.
st, out, err = run(["-e", "(display (string-length (cadddr (program-arguments))))", "a" * 65534])
check("argument at the old limit", (st, out, err) == (0, "65534", ""), repr((st, out, err[:200])))
st, fits, _ = run(["-e", '(display (string? (make-string 131071 #\\a)))'])
st, out, err = run(["-e", "(display (string-length (cadddr (program-arguments))))", "b" * 131071], "(display 'loop)")
if fits == "#t":
    check("long argument whole", (st, out) == (0, "131071"), repr((st, out, err[:200])))
else:
    check("long argument refused", st == 1 and out == "" and "argument 3 is 131071 bytes long" in err,
          repr((st, out, err[:200])))

# The system procedures of the environment, with a value that holds "=".
st, out, err = run(["-e", '(write (list (get-environment-variable "KAV_T") (assoc "KAV_T" (get-environment-variables))'
                          ' (get-environment-variable "KAV_UNSET_NAME")))'], env={"KAV_T": "a=b"})
check("environment", out == '("a=b" ("KAV_T" . "a=b") #f)', repr((st, out, err)))

finish()
