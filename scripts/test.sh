#!/bin/sh
# Installs what is missing, builds, and runs every test.
# Extra arguments go to CMake (the sanitizer run passes -DJIGWELL_SANITIZE=ON).
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh "$@"
BUILD_DIR=${BUILD_DIR:-build}
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
