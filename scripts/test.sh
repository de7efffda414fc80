#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (and a bounded fuzzing run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The package check runs lintian, which wants the maintainer's address to
# have a mail domain: where the environment names none (the package's
# maintainer is otherwise the builder's login at this host), the tests'
# own stands in.
if [ -z "${DEBEMAIL:-}${EMAIL:-}" ]; then
  export DEBFULLNAME="${DEBFULLNAME:-Collaudo Zeq Ombrex}" DEBEMAIL=collaudo@zeqombrex.invalid
fi
# No benchmarks: a build folder scripts/bench.sh configured keeps them on.
bash scripts/build.sh -DZEQ_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ZEQ_BUILD_DIR:-build}" --output-on-failure --timeout 600
if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi
