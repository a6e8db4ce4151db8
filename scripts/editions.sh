#!/bin/sh
# Checks every store edition in build-editions/<edition>. The Samsung edition
# (its back key asks before leaving) and the edition without store links (no
# advert, no rating prompt) are built whole and play the camera journeys with
# their own binary, through CTest as the suite runs them: a photo framed,
# saved and played, a puzzle played to the end, the same in other languages.
# The other editions compile the sources and tests that read the build's
# settings (shell/buildsettings.h), the only code the edition changes; the
# edition tables themselves are tested for all six editions by the main test
# run, whichever edition it was built for. Extra arguments go to CMake; the
# Makefile generator gives each source its own object target.
set -e
cd "$(dirname "$0")/.."
sources=$(grep -l '"shell/buildsettings.h"' shell/*.cpp home/*.cpp parents/*.cpp play/*.cpp)
tests=$(cd tests && grep -l '"shell/buildsettings.h"' *.cpp)
# Each name is run on its own, so a renamed journey fails here instead of dropping out.
journeys="MakingAPuzzle.APhotoFromTheCameraIsFramedSavedShownAndPlayed
MakingAPuzzle.APuzzleIsPlayedToTheEndAndTheArrowGoesBackToTheStripWhereItWas
MakingAPuzzle.APhotoFromTheCameraFillsItsSlotInEveryLanguage"
for edition in google amazon samsung nook apple other; do
  dir=build-editions/$edition
  cmake -G "Unix Makefiles" -S . -B "$dir" -DJIGWELL_EDITION=$edition -DJIGWELL_BENCH=OFF "$@" >/dev/null
  case $edition in
    samsung|other)
      cmake --build "$dir" -j"$(nproc)" --target jigwell jigwell_tests >/dev/null
      for journey in $journeys; do
        if ! log=$(ctest --test-dir "$dir" --output-on-failure --no-tests=error --timeout 600 \
                     -R "^$(echo "$journey" | sed 's/\./\\./g')\$" 2>&1); then
          printf '%s\n' "$log"
          echo "edition $edition: $journey failed"
          exit 1
        fi
      done
      echo "edition $edition: built, journeys passed:" $journeys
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
