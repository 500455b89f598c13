#!/bin/sh
# Builds the fuzz targets (clang, ASan and UBSan) and runs one of them.
# Leak checks are off: the input budget acts as a keyboard interrupt, and an
# interrupt between taking a block and the cell that owns it may leave that
# block behind by design.
#   sh scripts/fuzz.sh reader|eval [SECONDS [JOBS]]
# The corpus grows in tests/fuzz/corpus/TARGET (not kept in git; the merged
# corpus of past runs in tests/fuzz/merged/TARGET is); inputs that crash, hang or
# trip a sanitizer land in build-fuzz/findings/TARGET. Replay one with
#   build-fuzz/tests/fuzz/fuzz_TARGET FILE
set -e
cd "$(dirname "$0")/.."
target=${1:?reader or eval}
seconds=${2:-1800}
jobs=${3:-4}
sh scripts/fuzz-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DKAV_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "fuzz_$target" >/dev/null
corpus=tests/fuzz/corpus/$target
findings=build-fuzz/findings/$target
mkdir -p "$corpus" "$findings"
cd build-fuzz
exec "./tests/fuzz/fuzz_$target" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -close_fd_mask=3 -detect_leaks=0 \
  -dict=../tests/fuzz/kav.dict -artifact_prefix="findings/$target/" \
  "../$corpus" ../tests/fuzz/seeds "../tests/fuzz/merged/$target"
