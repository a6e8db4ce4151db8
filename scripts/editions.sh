#!/bin/sh
# Compiles, for every store edition, the sources and tests that read the
# build's settings (shell/buildsettings.h), the only code the edition changes; the
# edition tables themselves are tested for all six editions by the main test
# run, whichever edition it was built for. Extra arguments go to CMake; the
# Makefile generator gives each source its own object target.
set -e
cd "$(dirname "$0")/.."
sources=$(grep -l '"shell/buildsettings.h"' shell/*.cpp home/*.cpp parents/*.cpp play/*.cpp)
tests=$(cd tests && grep -l '"shell/buildsettings.h"' *.cpp)
for edition in google amazon samsung nook apple other; do
  dir=build-editions/$edition
  cmake -G "Unix Makefiles" -S . -B "$dir" -DJIGWELL_EDITION=$edition -DJIGWELL_BENCH=OFF "$@" >/dev/null
  objects=""
  for s in $sources; do objects="$objects $s.o"; done
  testObjects=""
  for t in $tests; do testObjects="$testObjects $t.o"; done
  make -C "$dir" --no-print-directory -j"$(nproc)" $objects >/dev/null
  make -C "$dir/tests" --no-print-directory -j"$(nproc)" $testObjects >/dev/null
  echo "edition $edition: compiled$objects$testObjects"
done
