#!/bin/bash
# Side-by-side benchmarks of kav, guile-3.0 and tinyscheme: installs the two
# peers when they are missing, builds kav in build-bench unless --kav or $KAV
# names one, then runs bench/run.py with the same arguments.
#   bash bench/run.sh [--quick] [run.py options...]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

missing=()
command -v guile-3.0 >/dev/null || missing+=(guile-3.0)
command -v tinyscheme >/dev/null || missing+=(tinyscheme)
command -v python3 >/dev/null || missing+=(python3)
command -v cc >/dev/null || missing+=(gcc)
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

case " $* " in
*" --kav "*|*" --kav="*) ;;
*)
    if [ -z "$KAV" ]; then
        if ! { cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release &&
               cmake --build "$root/build-bench" -j "$(nproc)" --target kav; } >/tmp/kav-bench-build.log 2>&1; then
            [ -x "$root/build-bench/kav" ] || { tail -20 /tmp/kav-bench-build.log; exit 1; }
            echo "build failed (see /tmp/kav-bench-build.log); timing the last kav built"
        fi
        export KAV="$root/build-bench/kav"
    fi
    ;;
esac
exec python3 "$here/run.py" "$@"
