#!/bin/sh
# Fuzzes the image header reader for a bounded time (FUZZ_SECONDS, default 60,
# split between a JPEG-seeded and a PNG-seeded run). Not part of the build.
set -e
cd "$(dirname "$0")/.."
OUT=${FUZZ_DIR:-build-fuzz}
SECONDS_TOTAL=${FUZZ_SECONDS:-60}
mkdir -p "$OUT/seeds-jpeg" "$OUT/seeds-png" "$OUT/corpus-jpeg" "$OUT/corpus-png" "$OUT/scratch"
JIGWELL_FUZZ_SCRATCH=$(cd "$OUT/scratch" && pwd)
export JIGWELL_FUZZ_SCRATCH

clang++ -std=c++20 -g -O1 -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  tests/fuzz/pnglib_fuzz.cpp shell/pngLib.cpp engine/files.cpp -o "$OUT/pnglib_fuzz"

# Small seeds: a JFIF start with a thumbnail-sized and a main frame header,
# a progressive one, and the start of an interlaced PNG.
printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000\377\300\000\013\010\000\170\000\240\001\001\021\000\377\300\000\021\010\001\100\001\201\003\001\021\000\002\021\001\003\021\001\377\331' \
  > "$OUT/seeds-jpeg/baseline.jpg"
printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000\377\302\000\021\010\001\340\002\200\003\001\021\000\002\021\001\003\021\001\377\331' \
  > "$OUT/seeds-jpeg/progressive.jpg"
printf '\211PNG\r\n\032\n\000\000\000\015IHDR\000\000\001\201\000\000\001\100\010\002\000\000\001\000\000\000\000' \
  > "$OUT/seeds-png/interlaced.png"

half=$((SECONDS_TOTAL / 2))
for kind in jpeg png; do
  "$OUT/pnglib_fuzz" -max_total_time="$half" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$OUT/" "$OUT/corpus-$kind" "$OUT/seeds-$kind"
done
