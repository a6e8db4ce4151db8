#!/bin/sh
# Installs what is missing, builds, and starts the game. Extra arguments go to the game.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/jigwell "$@"
