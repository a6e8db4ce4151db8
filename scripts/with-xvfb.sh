#!/bin/sh
# Runs a command on an X server of its own, a virtual one (Xvfb), so the
# window tests have a display and nothing opens on the desktop. The server
# stops when the command ends; the command's exit status is kept. Without
# Xvfb the command runs as it is, and the window tests skip.
# With XVFB_KEEP_SCREEN set the server also keeps its screen in a file, an XWD
# image, whose path the command finds in XVFB_SCREEN: for a command that
# reads what is shown.
set -e
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: no Xvfb found; the window tests will skip" >&2
  exec "$@"
fi
dir=$(mktemp -d)
# -displayfd: the server takes a free display number itself and writes it
# once it accepts clients. -noreset: otherwise it resets whenever its last
# client leaves and refuses the next one while it does.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset ${XVFB_KEEP_SCREEN:+-fbdir "$dir"} \
  3>"$dir/display" 2>"$dir/log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM
tries=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -ge 100 ]; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.1
  tries=$((tries + 1))
done
DISPLAY=:$(cat "$dir/display")
export DISPLAY
if [ -n "${XVFB_KEEP_SCREEN:-}" ]; then
  XVFB_SCREEN=$dir/Xvfb_screen0
  export XVFB_SCREEN
fi
status=0
"$@" || status=$?
exit "$status"
