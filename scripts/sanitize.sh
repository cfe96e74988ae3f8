#!/usr/bin/env bash
# Builds the project with sanitizers in a folder of its own and runs tests under them. Every
# report fails the run: the programs stop at the first finding, and each report is also written
# to a file in the build folder's sanitizer-logs/, which the script lists at the end (so that a
# finding in a child process, such as the machine simulator a test starts, is not lost).
#
#   scripts/sanitize.sh [address] [--no-demo]
#       AddressSanitizer with UndefinedBehaviorSanitizer (and LeakSanitizer at exit) in
#       build-asan/: the suites of tests/cycle, monitor, camera, detect, records and ui
#       (ctest -L '^(cycle|monitor|camera|detect|records|ui)$'), then a five-minute demo run
#       (./demo.sh --build build-asan --run-for 300) under Xvfb with the machine simulator.
#   scripts/sanitize.sh thread
#       ThreadSanitizer in build-tsan/: the frame hand-over from the camera threads to the views,
#       i.e. the camera suites and the window suites that paint camera frames.
#
# MM_DEMO_SECONDS changes the demo's duration. Suppressions, each with its reason, are in
# scripts/sanitizer-suppressions/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=address
demo=1
for argument in "$@"; do
  case "$argument" in
    address | thread) mode=$argument ;;
    --no-demo) demo="" ;;
    *) echo "usage: scripts/sanitize.sh [address | thread] [--no-demo]" >&2; exit 2 ;;
  esac
done
suppressions=$root/scripts/sanitizer-suppressions

if [ "$mode" = address ]; then
  build=$root/build-asan
  tests=(-L '^(cycle|monitor|camera|detect|records|ui)$')
  # The demo's own programs and files besides those the tests need.
  extra_targets=(mouldmonitor mouldsim mm-makedata mouldgen translations help_pages)
else
  build=$root/build-tsan
  tests=(-R '^tst_(cameraregistry|camerachannel|replaycamera|simulatecamera|hikcamera|mindcamera|do3thinkcamera|genicamframeintake|cameraviews|monitorview|cameraediting|diveduradi|areaeditor)$')
  extra_targets=()
  demo=""
fi
logs=$build/sanitizer-logs

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMM_SANITIZE="$mode"
fi
# Only the programs of the chosen suites (and the demo's): a whole sanitized build is slow.
mapfile -t targets < <(cd "$build" && ctest -N "${tests[@]}" | awk '/Test +#/ { print $3 }')
if ((${#targets[@]} == 0)); then
  echo "no tests match ${tests[*]}" >&2
  exit 1
fi
nice cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" "${extra_targets[@]}"

rm -rf "$logs"
mkdir -p "$logs"
common="halt_on_error=1:print_stacktrace=1:log_path=$logs/report"
if [ "$mode" = address ]; then
  # Stack use after return catches a thread writing through a pointer to a returned frame, which
  # otherwise shows up as a smashed stack in whatever function uses that stack next.
  export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0"
  export UBSAN_OPTIONS="$common"
  export LSAN_OPTIONS="suppressions=$suppressions/leaks.txt:print_suppressions=0"
else
  export TSAN_OPTIONS="$common:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$suppressions/races.txt"
fi

status=0
(cd "$build" && ctest "${tests[@]}" --output-on-failure) || status=1

if [ -n "$demo" ]; then
  seconds=${MM_DEMO_SECONDS:-300}
  echo "Demo under the sanitizers for $seconds s"
  "$root/demo.sh" --build "$build" --run-for "$seconds" || status=1
fi

reports=("$logs"/report.*)
if [ -e "${reports[0]}" ]; then
  echo "Sanitizer reports:" >&2
  for report in "${reports[@]}"; do
    echo "== $report" >&2
    cat "$report" >&2
  done
  status=1
fi
if ((status == 0)); then
  echo "sanitize.sh $mode: no findings"
else
  echo "sanitize.sh $mode: FAILED" >&2
fi
exit "$status"
