#!/bin/sh
# Installs the Debian packages the game needs to build, run and test.
# Idempotent: installs only what is missing. As root it runs apt-get itself;
# otherwise it prints the one line to run and stops.
set -e

# mate-backgrounds brings real photographs that tests and benchmarks play.
# python3 runs the crash-safety soak (scripts/soak.sh).
# xdotool plays a puzzle in the real window for the idle benchmark
# (bench/idle_cpu.sh), since the windowed game takes real input only.
# clang's runtime (sanitizers, libFuzzer) is libclang-rt-dev: it comes from
# the same source package as clang, so it always matches clang's version.
PACKAGES="build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcairo2-dev libfontconfig-dev libfribidi-dev libharfbuzz-dev libexif-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-dev
  libjpeg-dev libpng-dev
  mate-backgrounds
  xvfb xauth xdotool
  python3
  fonts-comfortaa fonts-dejavu-core fonts-dejavu-extra fonts-dosis fonts-paratype fonts-droid-fallback fonts-lemonada fonts-nanum fonts-wqy-microhei
  libfreetype-dev"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "Some packages are missing. Run:"
  echo "  sudo apt-get install -y$missing"
  exit 1
fi
