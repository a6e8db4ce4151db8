#!/bin/sh
# Checks every store edition in build-editions/<edition>. The Samsung edition
# (its back key asks before leaving) and the edition without store links (no
# advert, no rating prompt) are built whole and run the whole suite with
# their own binary, journeys included: a photo framed, saved and played, a
# puzzle played to the end, the same in other languages, the parents' side.
# The other editions compile the sources and tests that read the build's
# settings (shell/buildsettings.h), the only code the edition changes; the
# edition tables themselves are tested for all six editions by the main test
# run, whichever edition it was built for. Extra arguments go to CMake; the
# Makefile generator gives each source its own object target. The window
# tests skip here unless a display is given.
set -e
cd "$(dirname "$0")/.."
sources=$(grep -l '"shell/buildsettings.h"' shell/*.cpp home/*.cpp parents/*.cpp play/*.cpp)
tests=$(cd tests && grep -l '"shell/buildsettings.h"' *.cpp)
for edition in google amazon samsung nook apple other; do
  dir=build-editions/$edition
  cmake -G "Unix Makefiles" -S . -B "$dir" -DJIGWELL_EDITION=$edition -DJIGWELL_BENCH=OFF "$@" >/dev/null
  case $edition in
    samsung|other)
      cmake --build "$dir" -j"$(nproc)" >/dev/null
      if ! log=$(ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure --no-tests=error --timeout 600 2>&1); then
        printf '%s\n' "$log"
        echo "edition $edition: the suite failed"
        exit 1
      fi
      echo "edition $edition: built, $(printf '%s\n' "$log" | grep 'tests passed')"
      ;;
    *)
      objects=""
      for s in $sources; do objects="$objects $s.o"; done
      testObjects=""
      for t in $tests; do testObjects="$testObjects $t.o"; done
      make -C "$dir" --no-print-directory -j"$(nproc)" $objects >/dev/null
      make -C "$dir/tests" --no-print-directory -j"$(nproc)" $testObjects >/dev/null
      echo "edition $edition: compiled$objects$testObjects"
      ;;
  esac
done
