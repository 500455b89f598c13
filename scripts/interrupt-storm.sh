#!/bin/sh
# The long interrupt storm, outside ctest: 10,000 Ctrl-Cs (or COUNT) through a
# pseudo-terminal into the collection-stress build, whose collections check
# the heap, with the seed given (default 11) so a failure replays.
#   sh scripts/interrupt-storm.sh [COUNT [SEED]]
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-stress -DCMAKE_BUILD_TYPE=Release -DKAV_GC_STRESS=ON >/dev/null
cmake --build build-stress -j "$(nproc)" --target kav >/dev/null
cd tests/fixtures
KAV_GC_STRESS_N=97 exec python3 ../sessions/harden_interrupts.py ../../build-stress/kav \
  --count "${1:-10000}" --seed "${2:-11}"
