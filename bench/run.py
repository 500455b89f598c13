#!/usr/bin/env python3
"""Side-by-side benchmarks: kav against guile-3.0 (compiled and interpreted)
and tinyscheme, in one interleaved run.

Every program in bench/programs starts with a line `(define iterations N)`.
The runner writes copies with two iteration counts per system, times each
copy's CPU (user + system, from wait4) and takes the difference, so start-up,
loading and compilation cancel out:

    time per iteration = (t(high) - t(low)) / (high - low)

The counts are chosen per system by a short calibration so that every run of
the high count takes about --target seconds. Each round runs every program on
every system, low and high count, before the next round starts; the fastest
run of each count is used (other work on the machine only ever adds time).
All systems must print the same result.

guile (compiled) runs with auto-compilation in a fresh cache; each copy is run
once untimed first so that the timed runs load the compiled file. guile-interp
is `guile --no-auto-compile` with XDG_CACHE_HOME pointing at an empty
directory, so nothing compiled is ever picked up. Both guile modes run with
GC_MARKERS=1: by default its collector marks on extra threads, whose CPU time
would be counted against it while the other systems use one thread. Debian's tinyscheme refuses
every index of vector-ref, string-ref, vector-set! and string-set!, and so
every library procedure built on them: programs that use any are n/a there.

Sections after the main table: start-up CPU, the collector's live-set test
(kav only; gc time read from kav's verbose report) and the load of a
generated 5 MB source file.

    bench/run.py [--quick] [--kav PATH] [--kav-base PATH] [--only fib,tak] [--systems kav,guile]
                 [--rounds R] [--target SEC] [--skip gc,load,main]
"""
import argparse
import math
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PROGRAMS = os.path.join(HERE, "programs")

ITERATIONS_LINE = re.compile(r"^\(define iterations \d+\)", re.M)
# Procedures that Debian's tinyscheme cannot run: the indexing primitives
# and the library routines of its init.scm written with them.
TINY_BROKEN = re.compile(
    r"\((vector-ref|vector-set!|string-ref|string-set!|string|string->list|"
    r"list->string|string-fill!|vector-fill!|vector->list|string-copy|"
    r"string(-ci)?(=|<|>|<=|>=)\?|"
    r"sort!?|make-hash-table)[\s)]")
# A line ";; n/a tinyscheme: REASON" says tinyscheme cannot run the program.
TINY_NA_LINE = re.compile(r"^;; n/a tinyscheme: (.*)$", re.M)
# A line ";; prelude SYSTEM: TEXT" puts TEXT before the program for that
# system ("guile" covers guile-interp too): guile needs its SRFI 69 module.
PRELUDE_LINE = re.compile(r"^;; prelude (\S+): (.*)$", re.M)

CPU_LIMIT = 300  # seconds of CPU for any one run: a stuck program is killed


class System:
    def __init__(self, key, label, argv, env=None, warm=False):
        self.key, self.label, self.argv = key, label, argv
        self.env = dict(os.environ, **(env or {}))
        self.warm = warm        # run each new file once untimed (compile)
        self.warmed = set()
        self.startup = 0.0


def limit_cpu():
    resource.setrlimit(resource.RLIMIT_CPU, (CPU_LIMIT, CPU_LIMIT + 5))


def run_process(argv, env, stdin_path=None, preload=None, peak=None):
    """Run argv; return (cpu seconds, stdout, stderr, exit status). The peak
    resident size in kB goes into peak[0] when a list is given."""
    if preload:
        env = dict(env, LD_PRELOAD=preload)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
        try:
            p = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=err,
                                 env=env, preexec_fn=limit_cpu)
            _, status, ru = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
        finally:
            if stdin_path:
                stdin.close()
        out.seek(0)
        err.seek(0)
        if peak is not None:
            peak[:] = [ru.ru_maxrss]
        return (ru.ru_utime + ru.ru_stime, out.read().decode("latin-1"),
                err.read().decode("latin-1"), p.returncode)


def run_file(system, path):
    if system.warm and path not in system.warmed:
        run_process(system.argv + [path], system.env)
        system.warmed.add(path)
    t, out, err, rc = run_process(system.argv + [path], system.env)
    if rc != 0:
        tail = (err.strip().splitlines() or ["exit status %d" % rc])[-1]
        return t, None, tail
    return t, out.strip(), None


class Program:
    def __init__(self, path, workdir):
        self.name = os.path.splitext(os.path.basename(path))[0]
        with open(path) as f:
            self.text = f.read()
        if not ITERATIONS_LINE.search(self.text):
            sys.exit("%s: no (define iterations N) line" % path)
        m = TINY_NA_LINE.search(self.text) or TINY_BROKEN.search(self.text)
        self.tiny_reason = m.group(1) if m else None
        self.preludes = dict(PRELUDE_LINE.findall(self.text))
        self.workdir = workdir
        self.files = {}

    def file(self, n, system=None):
        key = system.key.split("-")[0] if system else ""
        prelude = self.preludes.get(key, "")
        if (n, prelude) not in self.files:
            tag = "-" + key if prelude else ""
            path = os.path.join(self.workdir, "%s%s-%d.scm" % (self.name, tag, n))
            with open(path, "w") as f:
                f.write(prelude + "\n" if prelude else "")
                f.write(ITERATIONS_LINE.sub("(define iterations %d)" % n,
                                            self.text, count=1))
            self.files[(n, prelude)] = path
        return self.files[(n, prelude)]


class Result:
    """One program on one system: counts, timings and outputs."""
    def __init__(self):
        self.na = None          # reason it is not run, or None
        self.low = self.high = 0
        self.t_low, self.t_high = [], []
        self.outputs = set()
        self.error = None

    def per_iteration(self):
        if self.na or self.error or not self.t_high:
            return None
        d = min(self.t_high) - min(self.t_low)
        return max(d, 0.0) / (self.high - self.low)


def make_systems(kav, workdir, wanted, kav_base=None):
    guile = shutil.which("guile-3.0") or "guile"
    empty_cache = os.path.join(workdir, "empty-cache")
    guile_cache = os.path.join(workdir, "guile-cache")
    os.makedirs(empty_cache)
    os.makedirs(guile_cache)
    all_systems = [
        System("kav", "kav", [kav]),
        System("kav-base", "kav-base", [kav_base or kav]),
        System("guile", "guile", [guile],
               {"XDG_CACHE_HOME": guile_cache, "GC_MARKERS": "1"}, warm=True),
        System("guile-interp", "guile-interp", [guile, "--no-auto-compile"],
               {"XDG_CACHE_HOME": empty_cache, "GC_MARKERS": "1"}),
        System("tinyscheme", "tinyscheme", ["tinyscheme"]),
    ]
    return [s for s in all_systems if s.key in wanted]


def measure_startup(systems, workdir, runs):
    path = os.path.join(workdir, "empty.scm")
    with open(path, "w") as f:
        f.write("(newline)\n")
    for s in systems:
        s.startup = statistics.median(run_file(s, path)[0] for _ in range(runs))


def calibrate(system, prog, cell, cal_time, target):
    """Pick the two iteration counts so the high one runs about target s."""
    n, estimate = 1, None
    while True:
        t, out, err = run_file(system, prog.file(n, system))
        if err:
            cell.error = err
            return
        cell.outputs.add(out)
        extra = t - system.startup
        if extra >= cal_time or n >= 1 << 26:
            break
        factor = 16 if extra < 0.003 else min(64, max(2, 1.3 * cal_time / extra))
        n = int(math.ceil(n * factor))
    per = max(extra, 1e-5) / n
    cell.high = max(2, int(round(target / per)))
    cell.low = max(1, cell.high // 4)
    if cell.low == cell.high:
        cell.high = cell.low + 1


def run_round(systems, progs, cells):
    for prog in progs:
        for s in systems:
            c = cells[prog.name][s.key]
            if c.na or c.error:
                continue
            for n, times in ((c.low, c.t_low), (c.high, c.t_high)):
                t, out, err = run_file(s, prog.file(n, s))
                if err:
                    c.error = err
                    break
                times.append(t)
                c.outputs.add(out)


def check_outputs(systems, progs, cells):
    """Flag every cell whose output differs from the most common one."""
    for prog in progs:
        seen = {}
        for s in systems:
            c = cells[prog.name][s.key]
            if not c.na and not c.error:
                for o in c.outputs:
                    seen[o] = seen.get(o, 0) + 1
        if not seen:
            continue
        agreed = max(seen, key=seen.get)
        for s in systems:
            c = cells[prog.name][s.key]
            if not c.na and not c.error and c.outputs != {agreed}:
                c.error = "printed %s, others %s" % (
                    "/".join(sorted(c.outputs - {agreed})), agreed)


def fmt_time(t):
    if t is None:
        return "-"
    if t >= 0.1:
        return "%.3f s" % t
    if t >= 1e-4:
        return "%.3f ms" % (t * 1e3)
    return "%.2f us" % (t * 1e6)


def fmt_ratio(r):
    return "-" if r is None else ("%.3f" % r if r < 10 else "%.1f" % r)


def geomean(xs):
    xs = [x for x in xs if x]
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else None


def ratio(a, b):
    return a / b if a and b else None


def print_main_table(systems, progs, cells):
    keys = [s.key for s in systems]
    ratios = [("kav/guile", "kav", "guile"), ("base/guile", "kav-base", "guile"),
              ("kav/guile-i", "kav", "guile-interp"), ("kav/tiny", "kav", "tinyscheme")]
    ratios = [r for r in ratios if r[1] in keys and r[2] in keys]
    header = (["benchmark"] + [s.label for s in systems] + [r[0] for r in ratios])
    rows, columns, notes = [], {r[0]: [] for r in ratios}, []
    for prog in progs:
        row = [prog.name]
        per = {}
        for s in systems:
            c = cells[prog.name][s.key]
            per[s.key] = c.per_iteration()
            if c.na:
                row.append("n/a")
            elif c.error:
                row.append("FAILED")
                notes.append("%s on %s: %s" % (prog.name, s.label, c.error))
            else:
                row.append(fmt_time(per[s.key]))
        for label, mine, peer in ratios:
            r = ratio(per.get(mine), per.get(peer))
            columns[label].append(r)
            row.append(fmt_ratio(r))
        rows.append(row)
    rows.append(["geometric mean"] + [""] * len(systems) +
                [fmt_ratio(geomean(columns[r[0]])) for r in ratios])
    print_table(header, rows)
    print("\nCPU time per iteration, start-up subtracted (fastest of the rounds);"
          " ratios below 1 mean kav is faster.")
    for prog in progs:
        c = cells[prog.name].get("tinyscheme")
        if c and c.na:
            notes.append("%s on tinyscheme: n/a (uses %s)" % (prog.name, c.na))
    for n in notes:
        print("  " + n)


def print_table(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows)
              for i in range(len(header))]
    line = lambda r: "| " + " | ".join(str(v).ljust(w) if i == 0 else
                                       str(v).rjust(w)
                                       for i, (v, w) in enumerate(zip(r, widths))) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


def print_counts(systems, progs, cells):
    print("\nIteration counts (low/high) per system:")
    for prog in progs:
        parts = []
        for s in systems:
            c = cells[prog.name][s.key]
            if not c.na and not c.error:
                parts.append("%s %d/%d" % (s.label, c.low, c.high))
        print("  %-10s %s" % (prog.name, ", ".join(parts)))


def main_benchmarks(args, systems, workdir):
    names = sorted(f[:-4] for f in os.listdir(PROGRAMS) if f.endswith(".scm"))
    if args.only:
        names = [n for n in names if n in args.only.split(",")]
    progs = [Program(os.path.join(PROGRAMS, n + ".scm"), workdir) for n in names]
    cells = {p.name: {s.key: Result() for s in systems} for p in progs}
    for p in progs:
        if "tinyscheme" in cells[p.name] and p.tiny_reason:
            cells[p.name]["tinyscheme"].na = p.tiny_reason

    print("calibrating %d programs on %s ..." % (
        len(progs), ", ".join(s.label for s in systems)), flush=True)
    for p in progs:
        for s in systems:
            c = cells[p.name][s.key]
            if not c.na:
                calibrate(s, p, c, args.target / 4, args.target)
    for r in range(args.rounds):
        print("round %d of %d ..." % (r + 1, args.rounds), flush=True)
        run_round(systems, progs, cells)
    check_outputs(systems, progs, cells)
    print()
    print_main_table(systems, progs, cells)
    print_counts(systems, progs, cells)


# ---- the collector's live-set test ----

GC_PROGRAM = """\
(define (make-live n)
  (let loop ((i 0) (acc '()))
    (if (= i n) acc (loop (+ i 1) (cons i acc)))))
(define live (make-live %(live)d))
(define (churn n)
  (do ((i 0 (+ i 1)))
      ((= i n) 'churned)
    (list i i i i i i i i i i)))
%(verbose)s
(churn %(iterations)d)
(length live)
"""

EVAL_LINE = re.compile(r";Evaluation took (\d+) mSec \((\d+) in gc\) (\d+) cons work")
GC_LINE = re.compile(r";GC ")


def churn_report(out):
    """The verbose report of the churn (the one printed just before its
    value), and where the report before it ends."""
    end = out.find("\nchurned")
    ev = [m for m in EVAL_LINE.finditer(out, 0, end)] if end >= 0 else []
    if not ev:
        return None, 0
    return ev[-1], ev[-2].end() if len(ev) > 1 else 0


def build_clock_shim(workdir):
    """kav's clock ticks 18.2 times a second, so one collection of a few
    milliseconds mostly reads as 0. The shim runs the process CPU clock
    1000 times fast for kav only; the runner divides the figures back."""
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        return None, 1
    so = os.path.join(workdir, "clockscale.so")
    r = subprocess.run([cc, "-O2", "-shared", "-fPIC", "-o", so,
                        os.path.join(HERE, "clockscale.c"), "-ldl"],
                       capture_output=True)
    return (so, 1000) if r.returncode == 0 else (None, 1)


def gc_live_set(args, kav, workdir):
    shim, scale = build_clock_shim(workdir)
    # a do step with a ten-element list takes 13 cells
    iterations = args.gc_cells // 13
    print("\nCollector: about %d short-lived cells allocated beside a live list"
          " (kav, gc time from the verbose report%s; median of %d runs)" % (
              args.gc_cells, ", clock stretched %dx" % scale if scale > 1 else "",
              args.gc_runs))
    results = {}
    for live in (args.gc_live, 1000):
        path = os.path.join(workdir, "gc-live-%d.scm" % live)
        with open(path, "w") as f:
            f.write(GC_PROGRAM % {"live": live, "iterations": iterations,
                                  "verbose": "(verbose 3)"})
        runs = []
        for _ in range(args.gc_runs):
            t, out, err, rc = run_process([kav, "x"], os.environ, path, shim)
            m, before = churn_report(out)
            if rc != 0 or not m:
                print("  live %d: FAILED (%s)" % (live, (err.strip().splitlines()
                                                        or ["no report"])[-1]))
                return
            collections = len(GC_LINE.findall(out[before:m.start()]))
            runs.append((int(m.group(2)) / scale, int(m.group(1)) / scale,
                         int(m.group(3)), collections, t))
        gc_ms = statistics.median(r[0] for r in runs)
        total_ms = statistics.median(r[1] for r in runs)
        cells = runs[0][2]
        collections = runs[0][3]
        results[live] = gc_ms / cells
        print("  live %9d cells: churn %8.1f ms CPU, gc %8.1f ms in %d collections,"
              " %d cells: %.2f ns gc per cell" % (
                  live, total_ms, gc_ms, collections, cells,
                  gc_ms * 1e6 / cells))
    small = results.get(1000)
    if small:
        print("  gc time per allocated cell, large/small live set: %.2f" % (
            results[args.gc_live] / small))
    else:
        print("  small live set spent no measurable time in gc")
    if args.churn_cells:
        peak_memory(args, kav, workdir)


GROWTH_LINE = re.compile(r"; grew heap to (\d+) cells")


def peak_memory(args, kav, workdir):
    """Heap size and peak resident memory of a long churn with a small
    live set, beside those of an empty session."""
    path = os.path.join(workdir, "churn.scm")
    with open(path, "w") as f:
        f.write("(verbose 2)\n" + GC_PROGRAM % {
            "live": 1000, "iterations": args.churn_cells // 13, "verbose": ""})
    peak = []
    t, out, err, rc = run_process([kav, "x"], os.environ, path, peak=peak)
    m, _ = churn_report(out)
    if rc != 0 or not m:
        print("  churn of %d cells: FAILED" % args.churn_cells)
        return
    heap = [int(g) for g in GROWTH_LINE.findall(out)]
    base = []
    run_process([kav, "x"], os.environ, None, peak=base)
    size = ("%d cells" % heap[-1]) if heap else "its first segment"
    print("  %s cells allocated with 1000 live: %.2f s CPU, heap at the end %s,"
          " peak resident %.1f MB (an empty session: %.1f MB)" % (
              m.group(3), t, size, peak[0] / 1024, base[0] / 1024))


# ---- loading a generated source file ----

def load_file(args, systems, workdir):
    def generate(name, vocabulary):
        path = os.path.join(workdir, name + ".scm")
        subprocess.run([sys.executable, os.path.join(HERE, "genload.py"),
                        "--megabytes", str(args.load_mb), "--vocabulary",
                        str(vocabulary), "-o", path], check=True)
        script = os.path.join(workdir, name + "-load.scm")
        with open(script, "w") as f:
            f.write('(load "%s")\n(display (quote loaded))\n(newline)\n' % path)
        return script, os.path.getsize(path) / 1e6

    def time_load(s, script, runs):
        times = []
        for _ in range(runs):
            t, out, err, rc = run_process(s.argv + [script], s.env)
            if rc != 0 or "loaded" not in out:
                return "FAILED (%s)" % (err.strip().splitlines() or
                                        ["exit status %d" % rc])[-1]
            times.append(t - s.startup)
        return "%.3f s" % statistics.median(times)

    script, size = generate("load", 100)
    print("\nLoading a generated %.1f MB source file of definitions and data,"
          " about 16,000 distinct symbols\n(CPU, start-up subtracted, median"
          " of %d runs; guile compiled is left out: it would time its"
          " compiler):" % (size, args.load_runs))
    for s in systems:
        if s.key != "guile":
            print("  %-12s %s" % (s.label, time_load(s, script, args.load_runs)))
    kav = [s for s in systems if s.key == "kav"]
    if kav and not args.quick:
        script, size = generate("load-symbols", 5000)
        print("  the same with about 90,000 distinct symbols: kav %s" %
              time_load(kav[0], script, 1))


def find_kav():
    for d in ("build-bench", "build"):
        p = os.path.join(ROOT, d, "kav")
        if os.access(p, os.X_OK):
            return p
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--quick", action="store_true",
                    help="one short round of everything (about a minute)")
    ap.add_argument("--kav", default=os.environ.get("KAV") or find_kav())
    ap.add_argument("--kav-base", help="a second kav build run beside the first, "
                    "for a before-and-after comparison")
    ap.add_argument("--only", help="comma-separated program names")
    ap.add_argument("--systems", default="kav,guile,guile-interp,tinyscheme")
    ap.add_argument("--skip", default="", help="any of main,gc,load")
    ap.add_argument("--rounds", type=int)
    ap.add_argument("--target", type=float, help="seconds of a high-count run")
    args = ap.parse_args()
    if not args.kav or not os.access(args.kav, os.X_OK):
        sys.exit("no kav binary: build it or pass --kav PATH")
    args.kav = os.path.abspath(args.kav)
    if args.rounds is None:
        args.rounds = 1 if args.quick else 3
    if args.target is None:
        args.target = 0.12 if args.quick else 0.4
    args.gc_live = 2000000
    args.gc_cells = 20000000
    args.gc_runs = 1 if args.quick else 3
    args.churn_cells = 0 if args.quick else 100000000
    args.load_mb = 5
    args.load_runs = 1 if args.quick else 3
    skip = set(args.skip.split(","))

    workdir = tempfile.mkdtemp(prefix="kav-bench-")
    try:
        wanted = args.systems.split(",")
        if args.kav_base:
            args.kav_base = os.path.abspath(args.kav_base)
            wanted.append("kav-base")
        systems = make_systems(args.kav, workdir, wanted, args.kav_base)
        for s in systems:
            if not shutil.which(s.argv[0]):
                sys.exit("%s not found (bench/run.sh installs it)" % s.argv[0])
        print("kav: %s" % args.kav)
        measure_startup(systems, workdir, 3 if args.quick else 7)
        if "main" not in skip:
            main_benchmarks(args, systems, workdir)
        print("\nStart-up CPU (median of runs of a one-line program):")
        for s in systems:
            print("  %-12s %.1f ms" % (s.label, s.startup * 1e3))
        if "gc" not in skip and any(s.key == "kav" for s in systems):
            gc_live_set(args, args.kav, workdir)
        if "load" not in skip:
            load_file(args, systems, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
