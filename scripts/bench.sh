#!/usr/bin/env bash
# Builds and runs every benchmark (build/bench/bench_*).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${ZEQ_BUILD_DIR:-build}
ZEQ_BUILD_DIR="$BUILD_DIR" bash scripts/build.sh -DZEQ_BENCH=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
