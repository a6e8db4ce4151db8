#!/bin/sh
# How much of a core the windowed game takes on the idle home screen: starts
# it in a real window on a virtual X display (scripts/with-xvfb.sh), with a
# fresh data folder whose settings have the one-time notice seen already,
# waits for the home screen, then reads the process's CPU time (utime +
# stime from /proc/PID/stat) over an idle stretch and prints it as a share
# of one core beside the target.
#
#   bench/idle_cpu.sh [JIGWELL_BINARY] [SECONDS]   (default build/jigwell, 60)
#
# Not a test: a measurement, to be read by a person.
set -e
cd "$(dirname "$0")/.."
if [ -z "$DISPLAY" ] || [ -z "$IDLE_CPU_INNER" ]; then
  IDLE_CPU_INNER=1 exec scripts/with-xvfb.sh "$0" "$@"
fi
binary=${1:-build/jigwell}
seconds=${2:-60}
target=10
data=$(mktemp -d)
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; rm -rf "$data"' EXIT
mkdir -p "$data/documents"
printf '{"filmnotice": true}\n' >"$data/documents/settings.box.json"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$binary" --data-dir "$data" --window 960x640 >"$data/out.txt" 2>&1 &
pid=$!
# The splash hands over to the home screen about 5 s after launch.
sleep 8
kill -0 "$pid" 2>/dev/null || { echo "idle_cpu: the game ended early:" >&2; cat "$data/out.txt" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
# Fields 14 and 15 of /proc/PID/stat, counted after the command's closing
# parenthesis (the name may hold spaces).
cpu() { sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
start=$(cpu)
t0=$(date +%s.%N)
sleep "$seconds"
end=$(cpu)
t1=$(date +%s.%N)
awk -v a="$start" -v b="$end" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v target="$target" 'BEGIN {
  share = 100 * (b - a) / hz / (t1 - t0)
  printf "idle home screen: %.1f %% of a core over %.0f s (target under %d %%): %s\n",
         share, t1 - t0, target, share < target ? "met" : "NOT met"
}'
