#!/bin/sh
# Fuzzes the image header reader, the JPEG segment walker and the one picture
# loader for a bounded time (FUZZ_SECONDS, default 60, the whole budget, split
# between a JPEG-seeded and a PNG-seeded run of the header reader, a
# JPEG-seeded run of the walker and a run of the loader seeded with the
# pictures picture_seeds writes). Builds with clang into its own folder
# (FUZZ_DIR, default build-fuzz). Not part of the build.
set -e
cd "$(dirname "$0")/.."
OUT=${FUZZ_DIR:-build-fuzz}
SECONDS_TOTAL=${FUZZ_SECONDS:-60}
mkdir -p "$OUT/seeds-jpeg" "$OUT/seeds-png" "$OUT/corpus-jpeg" "$OUT/corpus-png" "$OUT/corpus-walker" "$OUT/corpus-picture" "$OUT/scratch"
JIGWELL_FUZZ_SCRATCH=$(cd "$OUT/scratch" && pwd)
export JIGWELL_FUZZ_SCRATCH

CC=clang CXX=clang++ cmake -S . -B "$OUT" -DJIGWELL_FUZZ=ON -DJIGWELL_BENCH=OFF >/dev/null
cmake --build "$OUT" -j"$(nproc)" --target pnglib_fuzz jpeg_fuzz picture_fuzz picture_seeds

# The loader's seeds: every kind of picture it takes, whole and cut.
JIGWELL_PICTURE_SEEDS="$OUT/seeds-picture" "$OUT/picture_seeds"

# Small seeds: a JFIF start with a thumbnail-sized and a main frame header,
# a progressive one, and the start of an interlaced PNG.
printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000\377\300\000\013\010\000\170\000\240\001\001\021\000\377\300\000\021\010\001\100\001\201\003\001\021\000\002\021\001\003\021\001\377\331' \
  > "$OUT/seeds-jpeg/baseline.jpg"
printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000\377\302\000\021\010\001\340\002\200\003\001\021\000\002\021\001\003\021\001\377\331' \
  > "$OUT/seeds-jpeg/progressive.jpg"
printf '\211PNG\r\n\032\n\000\000\000\015IHDR\000\000\001\201\000\000\001\100\010\002\000\000\001\000\000\000\000' \
  > "$OUT/seeds-png/interlaced.png"

# libFuzzer takes a time of 0 as no limit, so each run gets at least a second.
share=$((SECONDS_TOTAL / 4))
[ "$share" -ge 1 ] || share=1

# fuzz TARGET SEEDS CORPUS [MAX_LEN]
fuzz() {
  "$OUT/$1" -max_total_time="$share" -max_len="${4:-4096}" -print_final_stats=1 \
    -artifact_prefix="$OUT/$1-" "$OUT/corpus-$3" "$OUT/seeds-$2"
}
fuzz pnglib_fuzz jpeg jpeg
fuzz pnglib_fuzz png png
fuzz jpeg_fuzz jpeg walker
fuzz picture_fuzz picture picture 16384
