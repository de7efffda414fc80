#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# each for a bounded time (ZEQ_FUZZ_SECONDS, default 30).  Fails on a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZEQ_FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${ZEQ_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEQ_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_database

# A smaller quarantine keeps the memory of a long run modest on a shared machine.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}

# Seed: a database of three records, two of them with the same name, and the
# same file with a cut-short tail, so that runs start from whole records.
corpus="$BUILD_DIR/corpus/fuzz_database"
mkdir -p "$corpus"
record() { # name, note; everything else zero
  local nome=$1 nota=$2
  printf "\\x$(printf %02x ${#nome})%s" "$nome"; head -c $((23 - ${#nome})) /dev/zero
  head -c 16 /dev/zero; printf '\x07'
  printf "\\x$(printf %02x ${#nota})%s" "$nota"; head -c $((46 - ${#nota})) /dev/zero
}
{ record P1 uno; record P2 due; record P1 tre; } >"$corpus/seme-tre-record"
{ cat "$corpus/seme-tre-record"; head -c 40 /dev/zero; } >"$corpus/seme-coda"

echo "== fuzz_database (${SECONDS_EACH}s)"
"$BUILD_DIR/fuzz/fuzz_database" -max_total_time="$SECONDS_EACH" -max_len=2048 -len_control=0 \
  -artifact_prefix="$BUILD_DIR/" -print_final_stats=1 "$corpus"
