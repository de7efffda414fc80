#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# each for a bounded time (ZEQ_FUZZ_SECONDS each, default 25), then prints
# each target's executions, coverage and time.  Fails on a crash or on a
# property a target checks.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZEQ_FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${ZEQ_FUZZ_SECONDS:-25}
# The targets and each one's longest input, listed once in fuzz/bersagli.txt.
TARGETS=()
declare -A max_len=()
while read -r nome lunghezza; do
  [[ -z $nome || $nome == \#* ]] && continue
  TARGETS+=("$nome")
  max_len[$nome]=$lunghezza
done <fuzz/bersagli.txt
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEQ_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD_DIR" --target "${TARGETS[@]}" semi_database

# A smaller quarantine keeps the memory of a long run modest on a shared machine.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}
# The targets' scratch files on a tmpfs where there is one: the database
# syncs every write, which costs nothing there.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

corpus="$BUILD_DIR/corpus"
rm -rf "$corpus/seme"
for t in "${TARGETS[@]}"; do
  mkdir -p "$corpus/seme/$t"
done

# Database: three records, two with the same name; the same with a cut-short
# tail; and 1500 records with a tail, past the reader's 1489-record buffer;
# written by the record's own code (fuzz/semi_database.cpp).
"$BUILD_DIR/fuzz/semi_database" "$corpus/seme/fuzz_database"

# Listing: both kinds of point line, every line end, a missing last one.
s="$corpus/seme/fuzz_listato"
sep='- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -'
printf 'Stazione: S1;   X=Nord: 1250,500;  Y=Est: -320,250\r\n%s\r\nPunto: P1;      Distanza: 98,641;      Angolo: 150,0000\r\n' "$sep" >"$s/cp"
printf 'Stazione: S1;   X=Nord:  0,000;  Y=Est:  0,000\n%s\rPunto: P\xe8;      X=Nord: 1,000;      Y=Est: 2,000' "$sep" >"$s/pc"

# Points to move: the listing seeds, both kinds.
cp "$corpus/seme/fuzz_listato/"* "$corpus/seme/fuzz_trasforma/"

# GIS files: a GeoJSON of points with names and a line (first byte 0).
printf '\x00{"type":"FeatureCollection","features":[{"type":"Feature","properties":{"nome":"A","foglio":3,"note":"x"},"geometry":{"type":"Point","coordinates":[12.5,41.9]}},{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[1,2],[3,4]]}}]}' >"$corpus/seme/fuzz_gis/geojson"

# Numbers: the locale in the first byte (0 Italian, 1 English, 2 C, 3 Arabic).
s="$corpus/seme/fuzz_numeri"
printf '\x00 -12,5e-3 ' >"$s/it"; printf '\x01+1.5E3' >"$s/en"; printf '\x00,' >"$s/virgola"
# Writing: 10 bytes of extended (here 1.5), 8 of double (0.1), decimals, width, locale.
printf '\x00\x00\x00\x00\x00\x00\x00\xc0\xff\x3f\x9a\x99\x99\x99\x99\x99\xb9\x3f\x03\x01\x00' \
  >"$corpus/seme/fuzz_scrittura/uno-e-mezzo"
# A double whose fifteen digits end on a tie just above a power of ten
# (-100.0001220703125): the rounding is then the whole half unit.
printf '\x00\x00\x00\x00\x00\x00\x00\xc0\xff\x3f\x00\x00\x00\x00\x02\x00\x59\xc0\x01\x00\x00' \
  >"$corpus/seme/fuzz_scrittura/pari-sopra-cento"

# CSV of known points: an Italian spreadsheet's export with a header and a
# quoted note; a headerless one with "," and decimal points.
s="$corpus/seme/fuzz_csv"
printf '\xef\xbb\xbfNome;X;Y;Foglio;Note\r\nP1;1250,5;-320,25;7;"nota ""uno"""\r\nP2;1,5e3;2;;\r\n' >"$s/italiano"
printf 'A,10.5,20.25\nB,-3,4,12,vertice\n' >"$s/senza-intestazione"

# DXF: one point at 4987654,321 north, 1512345,678 east; one at the largest
# double and the smallest subnormal; one at -0.
s="$corpus/seme/fuzz_dxf"
printf '\x96\x43\x8b\x94\xc1\x06\x53\x41\x73\x68\x91\xad\x99\x13\x37\x41' >"$s/rilievo"
printf '\xff\xff\xff\xff\xff\xff\xef\x7f\x01\x00\x00\x00\x00\x00\x00\x00' >"$s/estremi"
printf '\x00\x00\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00\x00\x00\x00' >"$s/meno-zero"

# Dialects: the two choice bytes, then points (name, X, Y, sheet, note).
s="$corpus/seme/fuzz_dialetti"
printf '\x00\x00\x02AB\x01\x00\x00\x00\x00\x00\x12\x34\x02\x00\x00\x00\x00\x00\x56\x78\x07\x01C' >"$s/italiano"
printf '\x07\x2b\x01\xe0\x03\x3f\xf0\x00\x00\x00\x00\x00\x02\x40\x90\x00\x00\x00\x00\x00\x00\x00\x00' >"$s/utf16"

# Raw files of total stations: the tests' own fixtures (set-ups, both faces,
# every unit, broken words and records).
cp tests/core/rilievo/dati/*.gsi "$corpus/seme/fuzz_gsi/"
cp tests/core/rilievo/dati/*.sdr "$corpus/seme/fuzz_sdr33/"
# Survey networks: the traverse fixtures and the other raw files.
cp tests/core/rilievo/dati/*.gsi tests/core/rilievo/dati/*.sdr "$corpus/seme/fuzz_poligonale/"
# Station adjustment: precision, station, references "x y Hz [d]": a free
# station with distances and a direction-only reference, a resection, a known
# station with a freed scale.
s="$corpus/seme/fuzz_compensazione"
printf '3 2 2 1\nL\n100 0 10 100.002\n0 100 110 99.998\n-100 0 210\n0 -100 310 100\n' >"$s/libera"
printf '3;2;2;1;0\nL\n400 100 20\n-200 650 150\n-300 -280 280\n' >"$s/inversa"
printf '1 1 1 0.5\nN 0 0 S\n100 0 10 100.01\n0 100 110 100.01\n' >"$s/nota"

riassunto=()
for t in "${TARGETS[@]}"; do
  echo "== $t (${SECONDS_EACH}s)"
  mkdir -p "$corpus/$t"
  log="$BUILD_DIR/$t.log"
  inizio=$(date +%s%N)
  if ! "$BUILD_DIR/fuzz/$t" -max_total_time="$SECONDS_EACH" -max_len="${max_len[$t]}" -len_control=0 \
    -artifact_prefix="$BUILD_DIR/$t-" -print_final_stats=1 "$corpus/$t" "$corpus/seme/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$t: finding saved under $BUILD_DIR/$t-*" >&2
    exit 1
  fi
  ms=$((($(date +%s%N) - inizio) / 1000000))
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1
  esecuzioni=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  copertura=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 | sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\).*/\1 \2/p')
  riassunto+=("$(printf '%-16s %12s %8s %8s %6d.%d' "$t" "$esecuzioni" ${copertura:-? ?} $((ms / 1000)) $((ms % 1000 / 100)))")
done

echo "== fuzzing: executions, coverage (edges, features) and time of each target"
printf '%-16s %12s %8s %8s %8s\n' target executions edges features seconds
printf '%s\n' "${riassunto[@]}"
