#!/bin/bash
# Instructions per procedure call of fib and tak and per iteration of the
# named-let loop, counted by valgrind --tool=callgrind as the difference
# between runs of two iteration counts (start-up and loading cancel out),
# and the start-up CPU time of `kav < /dev/null` (median of 20 runs).
#   bash bench/callgrind.sh [--peers] [KAV]
#   bash bench/callgrind.sh --all [KAV [BASE]]
# --peers counts guile-3.0 (compiled and interpreted) and tinyscheme too.
# --all counts instructions per iteration of every program in bench/programs
# instead; with a second build BASE, both side by side and KAV's over BASE's.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
peers=0 all=0
if [ "$1" = "--peers" ]; then peers=1; shift; fi
if [ "$1" = "--all" ]; then all=1; shift; fi
kav=${1:-${KAV:-$root/build-bench/kav}}
base=$2
for k in "$kav" $base; do
    [ -x "$k" ] || { echo "no kav at $k: build it or pass its path" >&2; exit 1; }
done
command -v valgrind >/dev/null || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind >/dev/null; }

work=$(mktemp -d /tmp/kav-callgrind.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty-cache" "$work/guile-cache"

# program, units of work per iteration, what a unit is, the two counts
benchmarks=(
    "fib 21891 call 2 6"
    "tak 63609 call 1 3"
    "loop 20000 iteration 5 25"
)

# copy of bench/programs/NAME.scm with N iterations, after the text of its
# line ";; prelude kav: TEXT" when it has one (as run.py writes kav's copies)
program() {
    local src="$here/programs/$1.scm" out="$work/$1-$2.scm"
    sed -n 's/^;; prelude kav: //p' "$src" > "$out"
    sed "s/^(define iterations [0-9]*)/(define iterations $2)/" "$src" >> "$out"
    echo "$out"
}

# instructions executed by the command, its own threads included
instructions() {
    local out="$work/callgrind.out"
    valgrind --tool=callgrind --smc-check=all-non-file --callgrind-out-file="$out" \
        "$@" >/dev/null 2>"$work/valgrind.log" </dev/null || {
        echo "failed: $*" >&2; tail -5 "$work/valgrind.log" >&2; return 1; }
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

# label, then the command without the program file
measure() {
    local label=$1; shift
    local row name units unit n1 n2 f1 f2 i1 i2
    for row in "${benchmarks[@]}"; do
        read -r name units unit n1 n2 <<<"$row"
        f1=$(program "$name" "$n1"); f2=$(program "$name" "$n2")
        if [ "$1" = guile-3.0 ] && [ "$2" != --no-auto-compile ]; then
            "$@" "$f1" >/dev/null 2>&1; "$@" "$f2" >/dev/null 2>&1   # compile first
        fi
        i1=$(instructions "$@" "$f1") && i2=$(instructions "$@" "$f2") || continue
        printf '  %-13s %-5s %8d instructions per %s\n' "$label" "$name" \
            $(( (i2 - i1) / ((n2 - n1) * units) )) "$unit"
    done
}

# --all: instructions per iteration of every program, from runs of 2 and
# 2 + 4N iterations, N the count of its own iterations line (a few ms
# natively; the whole run takes about two minutes a build). The low count
# is 2, not 1: a procedure called once an iteration is decoded on its
# second call, which then falls in both runs and cancels out. 4N spreads
# the collections over enough iterations that where they fall matters
# little (ctak's figure moves by a fifth between N and 4N). A program the
# build cannot run (an older build without R7RS mode) shows n/a.
per_iteration() {
    local name=$1 n1=$2 n2=$3 k=$4 f1 f2 i1 i2
    f1=$(program "$name" "$n1"); f2=$(program "$name" "$n2")
    i1=$(instructions "$k" "$f1" 2>/dev/null) &&
        i2=$(instructions "$k" "$f2" 2>/dev/null) || { echo n/a; return; }
    echo $(( (i2 - i1) / (n2 - n1) ))
}

if [ $all = 1 ]; then
    echo "callgrind, instructions per iteration of each program (difference of two iteration counts):"
    [ -z "$base" ] || printf '  %-10s %12s %12s %7s\n' program base kav ratio
    for src in "$here"/programs/*.scm; do
        name=$(basename "$src" .scm)
        n=$(sed -n 's/^(define iterations \([0-9]*\))/\1/p' "$src")
        a=$(per_iteration "$name" 2 $((2 + 4 * n)) "$kav")
        if [ -z "$base" ]; then
            printf '  %-10s %12s instructions per iteration\n' "$name" "$a"
            continue
        fi
        b=$(per_iteration "$name" 2 $((2 + 4 * n)) "$base")
        ratio=$(awk -v a="$a" -v b="$b" \
            'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else print "n/a" }')
        printf '  %-10s %12s %12s %7s\n' "$name" "$b" "$a" "$ratio"
    done
    exit 0
fi

echo "callgrind, instructions per unit of work (difference of two iteration counts):"
measure kav "$kav"
if [ $peers = 1 ]; then
    export GC_MARKERS=1   # guile's collector on one thread, as in run.py
    XDG_CACHE_HOME="$work/guile-cache" measure guile guile-3.0
    XDG_CACHE_HOME="$work/empty-cache" measure guile-interp guile-3.0 --no-auto-compile
    benchmarks=("fib 21891 call 1 2" "tak 63609 call 1 2" "loop 20000 iteration 1 3")
    measure tinyscheme tinyscheme
fi

python3 - "$kav" <<'EOF'
import os, statistics, subprocess, sys
times = []
for _ in range(20):
    p = subprocess.Popen([sys.argv[1]], stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, ru = os.wait4(p.pid, 0)
    times.append(ru.ru_utime + ru.ru_stime)
print("start-up of kav < /dev/null: %.2f ms CPU (median of 20 runs; min %.2f, max %.2f)"
      % (statistics.median(times) * 1e3, min(times) * 1e3, max(times) * 1e3))
EOF
