#!/bin/sh
# Installs what is missing, builds, and runs every test, on a virtual X
# display of their own so the window tests run too (the rest are headless).
# Extra arguments go to CMake (the sanitizer run passes -DJIGWELL_SANITIZE=ON).
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh "$@"
BUILD_DIR=${BUILD_DIR:-build}
export SDL_AUDIODRIVER=dummy
scripts/with-xvfb.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
