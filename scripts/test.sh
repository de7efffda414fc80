#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (and a bounded fuzzing run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ZEQ_BUILD_DIR:-build}" --output-on-failure --timeout 600
if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi
