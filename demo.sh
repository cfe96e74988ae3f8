#!/usr/bin/env bash
# Builds the monitor, prepares the demo data folder demo/ and runs the monitor in it.
# Without a display it runs under Xvfb at 1920 x 1080 and saves two screenshots into demo/:
# screenshot.png while the machine runs and the monitor judges its cycles OK, and alarm.png while
# the part the simulator leaves in the mould (third cycle) holds the alarm. Options:
#   --screenshot FILE         also copy the running monitor's screenshot to FILE
#   --alarm-screenshot FILE   also copy the alarm view's screenshot to FILE
#   --area-editor             open the area editor on the replayed mould once the monitor runs
#   --editor-screenshot FILE  the same, and copy the editor's screenshot (demo/editor.png) to FILE
#   --settings-screenshots DIR  open the settings once the monitor runs and save a screenshot of
#                             each of its six pages into DIR (settings-1.png ... settings-6.png)
#                             and of the camera page's simple display (settings-2-simple.png)
#   --lang zh|en|tw|ja        switch the demo panel's language first (kept, as the panel's own
#                             language switch keeps it)
#   --custom-process          run detection mode 3 instead, in its own data folder demo-custom/:
#                             the custom IO process of scripts/demo-custom-process/process.json
#                             with a simulated robot (robot.txt there) between the second and
#                             third check; the screenshots then go to demo-custom/
#   --build DIR               run the programs of the build folder DIR, built beforehand (e.g. a
#                             sanitizer build of scripts/sanitize.sh); without it scripts/setup.sh
#                             builds build/ first
#   --run-for SECONDS         stop the monitor after SECONDS with SIGTERM and exit with its exit
#                             status: non-zero when it ended early or not in order
# With a screenshot option the demo stops once its screenshots are taken.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
running_copy=""
alarm_copy=""
editor_copy=""
settings_folder=""
language=""
custom=""
build=""
run_for=""
monitor_options=()
while (($#)); do
  case "$1" in
    --screenshot) running_copy=$(realpath -m "$2"); shift 2 ;;
    --alarm-screenshot) alarm_copy=$(realpath -m "$2"); shift 2 ;;
    --area-editor) monitor_options=(--area-editor); shift ;;
    --editor-screenshot) editor_copy=$(realpath -m "$2"); monitor_options=(--area-editor); shift 2 ;;
    --settings-screenshots)
      settings_folder=$(realpath -m "$2"); monitor_options=(--settings); shift 2 ;;
    --lang)
      case "${2:-}" in
        zh) language=0 ;; en) language=1 ;; tw) language=2 ;; ja) language=3 ;;
        *) echo "--lang takes zh, en, tw or ja" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --custom-process) custom=1; shift ;;
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --run-for)
      [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "--run-for takes a number of seconds" >&2; exit 2; }
      run_for=$2; shift 2 ;;
    *)
      echo "usage: ./demo.sh [--build DIR] [--run-for SECONDS] [--custom-process]" \
        "[--lang zh|en|tw|ja] [--screenshot FILE] [--alarm-screenshot FILE]" \
        "[--area-editor | --editor-screenshot FILE | --settings-screenshots DIR]" >&2
      exit 2 ;;
  esac
done

# Mode 3 keeps a data folder of its own: its templates, regions, counters and records stay apart
# from the standard demo's, and neither run has to switch the other's mode back.
data=$root/demo
makedata_options=()
mouldgen_options=()
machine_options=()
[ -n "$language" ] && makedata_options+=(--language "$language")
if [ -n "$custom" ]; then
  data=$root/demo-custom
  process_folder=$root/scripts/demo-custom-process
  makedata_options+=(--custom-process "$process_folder/process.json")
  # The third check judges the empty mould after the robot's visit.
  mouldgen_options+=(--empty-mould-detections 2)
  machine_options+=(--script "$process_folder/robot.txt")
fi

if [ -z "$build" ]; then
  scripts/setup.sh
  build=$root/build
elif [ ! -x "$build/app/mouldmonitor" ]; then
  echo "$build holds no built monitor" >&2
  exit 2
fi
MM_BUILD=$build scripts/prepare-demo.sh "$data" "${mouldgen_options[@]}"
if ((${#makedata_options[@]})); then
  "$build/tools/makedata/mm-makedata" "${makedata_options[@]}" "$data"
fi

cd "$data"
# The simulated machine starts anew with a closed, empty mould: an alarm an earlier demo left
# active belonged to that machine.
rm -f alarm.txt
xvfb_pid=""
compositor_pid=""
monitor_pid=""
machine_pid=""
stop() {
  # The monitor first, and wait for it: it closes its files before the display goes away.
  if [ -n "$monitor_pid" ]; then
    kill "$monitor_pid" 2>/dev/null || true
    wait "$monitor_pid" 2>/dev/null || true
  fi
  [ -n "$machine_pid" ] && kill "$machine_pid" 2>/dev/null || true
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT

# The simulated machine with its IO board; its log goes to mouldsim.log in the data folder. The
# part left in the third cycle keeps the clamp permit withheld until the simulated operator opens
# the safety door 8 s later and takes it out. The machine starts once the monitor polls its board.
"$build/tools/mouldsim/mouldsim" --link ./ttyIO --idle-levels 0010000000 \
  --scene-file ./replay/scene.txt --stuck-part-cycle 3 --operator-ms 8000 --wait-for-host \
  "${machine_options[@]}" > mouldsim.log 2>&1 &
machine_pid=$!
for _ in $(seq 50); do [ -L ttyIO ] && break; sleep 0.1; done

headless=""
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  # A compositor, as the panel's display has one: the settings' simple display is see-through.
  xcompmgr &
  compositor_pid=$!
fi

"$build/app/mouldmonitor" "${monitor_options[@]}" &
monitor_pid=$!
started=$SECONDS

# Waits up to a minute until the machine's log has logged a line with text count times.
wait_for_machine() {
  local text=$1 count=$2
  for _ in $(seq 600); do
    kill -0 "$monitor_pid" 2>/dev/null || { echo "mouldmonitor ended early" >&2; exit 1; }
    (($(grep -c -- "$text" mouldsim.log || true) >= count)) && return 0
    sleep 0.1
  done
  echo "the machine did not get to \"$text\" ($count) in time; see $data/mouldsim.log" >&2
  exit 1
}

# Pixels of the alarm pixels' flash colour in a screenshot.
cyan_pixels() {
  convert "$1" -alpha off -fill black +opaque cyan -fill white -opaque cyan \
    -format "%[fx:int(mean*w*h)]" info:
}

shoot() {
  import -display "$DISPLAY" -window root "$data/$1"
  echo "Screenshot: $data/$1"
}

if [ -n "$settings_folder" ]; then
  # The settings dialog stands centred over the monitor; each tab is tapped in turn.
  wait_for_machine "mould closing" 1
  mkdir -p "$settings_folder"
  for tab in 1 2 3 4 5 6; do
    xdotool mousemove $((68 + 239 * (tab - 1) + 120)) 150 click 1
    sleep 1
    import -display "$DISPLAY" -window root "$settings_folder/settings-$tab.png"
    echo "Screenshot: $settings_folder/settings-$tab.png"
  done
  # The camera page's simple display, see-through over the live pictures.
  xdotool mousemove $((68 + 239 + 120)) 150 click 1
  sleep 1
  xdotool mousemove 1556 210 click 1
  sleep 1
  import -display "$DISPLAY" -window root "$settings_folder/settings-2-simple.png"
  echo "Screenshot: $settings_folder/settings-2-simple.png"
  exit 0
elif [ -n "$headless$editor_copy" ] && ((${#monitor_options[@]})); then
  # The area editor on camera 1's templates, with the region being tuned and the legend.
  wait_for_machine "mould closing" 1
  sleep 1
  shoot editor.png
  [ -n "$editor_copy" ] && cp "$data/editor.png" "$editor_copy" && exit 0
elif [ -n "$headless$running_copy$alarm_copy" ]; then
  # Running: two cycles judged OK and the mould closing; the last result is still on show.
  wait_for_machine "mould closing" 2
  sleep 0.5
  shoot screenshot.png
  # The alarm: the cavity check found the part, the alarm output is on and the clamp permit
  # withheld. Of two shots half a blink apart the one between two flashes of the alarm pixels is
  # kept, so that the picture shows the part itself inside its alarm rectangles.
  wait_for_machine "alarm on" 1
  sleep 2
  shoot alarm.png
  sleep 0.5
  shoot alarm-other.png
  if (($(cyan_pixels alarm-other.png) < $(cyan_pixels alarm.png))); then
    mv alarm-other.png alarm.png
  else
    rm alarm-other.png
  fi
  [ -n "$running_copy" ] && cp "$data/screenshot.png" "$running_copy"
  [ -n "$alarm_copy" ] && cp "$data/alarm.png" "$alarm_copy"
  [ -n "$running_copy$alarm_copy" ] && exit 0
fi
if [ -n "$run_for" ]; then
  while ((SECONDS - started < run_for)); do
    kill -0 "$monitor_pid" 2>/dev/null || { echo "mouldmonitor ended early" >&2; exit 1; }
    sleep 1
  done
  kill "$monitor_pid"
  status=0
  wait "$monitor_pid" || status=$?
  monitor_pid=""
  echo "mouldmonitor ran $((SECONDS - started)) s and stopped with status $status"
  exit "$status"
fi
[ -n "$headless" ] && echo "The monitor runs on display $DISPLAY; press Ctrl+C to stop it."
wait "$monitor_pid"
