#!/usr/bin/env bash
# Builds the monitor, prepares the demo data folder demo/ and runs the monitor in it.
# Without a display it runs under Xvfb at 1920 x 1080 and saves demo/screenshot.png once the
# window is up. Options:
#   --screenshot FILE   also copy the screenshot to FILE, then stop the monitor
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
screenshot_copy=""
while (($#)); do
  case "$1" in
    --screenshot) screenshot_copy=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: ./demo.sh [--screenshot FILE]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
scripts/prepare-demo.sh "$root/demo"

cd "$root/demo"
xvfb_pid=""
monitor_pid=""
machine_pid=""
stop() {
  # The monitor first, and wait for it: it closes its files before the display goes away.
  if [ -n "$monitor_pid" ]; then
    kill "$monitor_pid" 2>/dev/null || true
    wait "$monitor_pid" 2>/dev/null || true
  fi
  [ -n "$machine_pid" ] && kill "$machine_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT

# The simulated machine with its IO board; its log goes to demo/mouldsim.log.
"$root/build/tools/mouldsim/mouldsim" --link ./ttyIO --idle-levels 0010000000 \
  --scene-file ./replay/scene.txt --stuck-part-cycle 3 > mouldsim.log 2>&1 &
machine_pid=$!
for _ in $(seq 50); do [ -L ttyIO ] && break; sleep 0.1; done

if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

"$root/build/app/mouldmonitor" &
monitor_pid=$!

# The screenshot is taken once the full-screen window is mapped and has painted.
for _ in $(seq 300); do
  kill -0 "$monitor_pid" 2>/dev/null || { echo "mouldmonitor ended early" >&2; exit 1; }
  if xwininfo -root -tree 2>/dev/null | grep -q '"mouldmonitor"'; then break; fi
  sleep 0.1
done
sleep 2
import -display "$DISPLAY" -window root "$root/demo/screenshot.png"
echo "Screenshot: $root/demo/screenshot.png"

if [ -n "$screenshot_copy" ]; then
  cp "$root/demo/screenshot.png" "$screenshot_copy"
  exit 0
fi
echo "The monitor runs on display $DISPLAY; press Ctrl+C to stop it."
wait "$monitor_pid"
