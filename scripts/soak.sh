#!/bin/sh
# Crash-safety soak of the headless game (scripts/soak.py): kills it during
# each kind of write and checks the next launch and the slots it finds.
# Arguments go to it: --trials N, --seed S, --binary PATH, --keep.
set -e
cd "$(dirname "$0")/.."
exec python3 scripts/soak.py "$@"
