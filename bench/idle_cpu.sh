#!/bin/sh
# How much of a core the windowed game takes while nobody touches it: starts
# it in a real window on a virtual X display (scripts/with-xvfb.sh), with a
# fresh data folder whose settings have the one-time notice seen already,
# waits for the home screen, then reads the process's CPU time (utime +
# stime from /proc/PID/stat) over an idle stretch and prints it as a share
# of one core, beside the target on the home screen (the finished puzzle has
# none: its reward animates the whole screen for up to half a minute).
#
#   bench/idle_cpu.sh [JIGWELL_BINARY] [SECONDS] [home|finished]
#                                       (default build/jigwell, 60, home)
#
# IDLE_CPU_WINDOW=WxH sizes the home screen's window (default 960x640), and
# SDL_RENDER_DRIVER=software measures it on the software renderer.
#
# home: the idle home screen.
# finished: a finished 9-piece puzzle. Slot 1 holds a real photograph
#   (mate-backgrounds) cut to a slot photo; the rating prompt is answered
#   already. A headless run of the same data shows where the tray's places
#   are (a dump); bench/finish_puzzle.py then taps slot 1 in the window and
#   plays every piece to its target with xdotool, reading the screen Xvfb
#   keeps to see each piece snap, and fails unless the whole board then shows
#   the photo. The stretch measured starts right after the last piece: the
#   reward effects play out in it and the finished board stays. The reward
#   is drawn at random (falling stars or rising bubbles, the stars take
#   longer), so the share differs from run to run.
#
# Not a test: a measurement, to be read by a person.
set -e
cd "$(dirname "$0")/.."
if [ -z "$IDLE_CPU_INNER" ]; then
  IDLE_CPU_INNER=1 XVFB_KEEP_SCREEN=1 exec scripts/with-xvfb.sh "$0" "$@"
fi
[ -n "$DISPLAY" ] || { echo "idle_cpu: no X display (is Xvfb installed? scripts/setup.sh)" >&2; exit 1; }
binary=${1:-build/jigwell}
seconds=${2:-60}
mode=${3:-home}
window=960x640
case $mode in
  home) window=${IDLE_CPU_WINDOW:-960x640}; label="idle home screen at $window" ;;
  finished) label="finished 9-piece puzzle, idle" ;;
  *) echo "idle_cpu: the third argument is home or finished, not '$mode'" >&2; exit 2 ;;
esac
data=$(mktemp -d)
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; rm -rf "$data"' EXIT
game=$data/game
mkdir -p "$game/documents"
printf '{"filmnotice": true}\n' >"$game/documents/settings.box.json"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

if [ "$mode" = finished ]; then
  command -v xdotool >/dev/null || { echo "idle_cpu: xdotool is missing (scripts/setup.sh)" >&2; exit 1; }
  # Built beside the game: the slot photo, as PPM pixels too, and the targets.
  tool=$(dirname "$binary")/bench/puzzle_tool
  "$tool" photo /usr/share/backgrounds/mate/nature/FreshFlower.jpg "$game/documents/photo1.jpg" "$data/photo1.ppm"
  "$tool" targets >"$data/targets.txt"
  printf '{"filmnotice": true, "puzzleactive1": true}\n' >"$game/documents/settings.box.json"
  printf '10' >"$game/documents/rating.data"
  # The headless run plays a copy, so the window's data stays fresh.
  mkdir "$data/headless"
  cp -r "$game/documents" "$data/headless/"
  printf 'wait 170\npress 100 161\nwait 1\nrelease 100 161\nwait 40\ndump %s\n' "$data/deal.json" >"$data/deal.txt"
  "$binary" --headless --window 960x640 --frames 220 --script "$data/deal.txt" \
    --data-dir "$data/headless" >"$data/headless.txt" 2>&1 ||
    { echo "idle_cpu: the headless run failed:" >&2; cat "$data/headless.txt" >&2; exit 1; }
fi

"$binary" --data-dir "$game" --window "$window" >"$data/out.txt" 2>&1 &
pid=$!
# The splash hands over to the home screen about 5 s after launch.
sleep 8
kill -0 "$pid" 2>/dev/null || { echo "idle_cpu: the game ended early:" >&2; cat "$data/out.txt" >&2; exit 1; }
if [ "$mode" = finished ]; then
  python3 bench/finish_puzzle.py "$pid" "$data/deal.json" "$data/targets.txt" "$data/photo1.ppm" "$XVFB_SCREEN" ||
    { echo "idle_cpu: the puzzle was not finished; nothing measured" >&2; exit 1; }
fi
ticks=$(getconf CLK_TCK)
# Fields 14 and 15 of /proc/PID/stat, counted after the command's closing
# parenthesis (the name may hold spaces).
cpu() { sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
start=$(cpu)
t0=$(date +%s.%N)
sleep "$seconds"
end=$(cpu)
t1=$(date +%s.%N)
kill -0 "$pid" 2>/dev/null || { echo "idle_cpu: the game ended while measured:" >&2; cat "$data/out.txt" >&2; exit 1; }
target=$([ "$mode" = home ] && echo 10 || echo 0)
awk -v a="$start" -v b="$end" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v target="$target" -v label="$label" 'BEGIN {
  share = 100 * (b - a) / hz / (t1 - t0)
  printf "%s: %.1f %% of a core over %.0f s", label, share, t1 - t0
  if (target > 0) printf " (target under %d %%): %s", target, share < target ? "met" : "NOT met"
  printf "\n"
}'
