#!/usr/bin/env bash
# Makes docs/window.png from the real program: the main window with the Board
# test window beside it, after a quick test of a simulated board whose channel
# 65 has a stuck bit. Then docs/station.png: q417-station with four sockets,
# a board passed, one failed, one under test and one whose adapter is missing.
#   scripts/screenshots.sh [BUILD_DIR]    (default build/)
# Needs q417-test, q417-station and q417-board built, and Xvfb, xdotool and
# ImageMagick (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=docs/window.png
main_title="Varnholt DMX Q-417 Test Programme"
gap=8

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "screenshots: $*" >&2; exit 1; }

# Waits up to ten seconds for a command to succeed.
wait_until() {
  local what=$1; shift
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  fail "timed out waiting for $what"
}

# An X server of our own, of the size given. It has no window manager: we
# give the focus and place the windows ourselves.
start_x() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -br -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  wait_until "the X server" grep -q . "$work/display"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
start_x 2400x1000x24

"$build/q417-board" --fast --stuck-bit 65:3:0 >"$work/board.out" &
pids+=($!)
wait_until "the board's device" grep -q . "$work/board.out"
device=$(head -n1 "$work/board.out")

"$build/q417-test" >"$work/app.log" 2>&1 &
pids+=($!)

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# A window of that title is shown, other than the one given.
shown_other() { local id; id=$(visible "$1"); [ -n "$id" ] && [ "$id" != "${2:-}" ]; }
focus() { xdotool windowfocus --sync "$1"; sleep 0.2; }
size() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd' '; }

# The two start-up prompts, each a dialog of its own titled q417-test.
answer() {
  local previous=$1 text=$2 id
  wait_until "a prompt" shown_other '^q417-test$' "$previous"
  id=$(visible '^q417-test$')
  focus "$id"
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 "$text"
  xdotool key --clearmodifiers Return
  echo "$id"
}
first=$(answer "" "$device")
answer "$first" 1 >/dev/null

wait_until "the main window" shown_other "^$main_title\$"
main=$(visible "^$main_title\$")
xdotool windowmove --sync "$main" 0 0
focus "$main"
# open, then on to the log (ten Tabs from open) and its menu: Board test...
xdotool key --clearmodifiers alt+o
sleep 0.3
for _ in $(seq 10); do xdotool key Tab; done
xdotool key Menu
sleep 0.3
xdotool key b

wait_until "the Board test window" shown_other '^Board test$'
tester=$(visible '^Board test$')
read -r main_width main_height <<<"$(size "$main")"
xdotool windowmove --sync "$tester" $((main_width + gap)) 0
focus "$tester"
xdotool key --clearmodifiers alt+q alt+s

# The test is over when the board has answered and then been quiet for a
# second; then the windows are given a moment to draw the verdict.
replies() { grep -c '^reply' "$work/board.out" || true; }
started() { [ "$(replies)" -gt 0 ]; }
wait_until "the test to start" started
last=-1
for _ in $(seq 120); do
  now=$(replies)
  [ "$now" = "$last" ] && break
  last=$now
  sleep 1
done
[ "$now" = "$last" ] || fail "the test did not end"
sleep 0.5

read -r tester_width tester_height <<<"$(size "$tester")"
width=$((main_width + gap + tester_width))
height=$((main_height > tester_height ? main_height : tester_height))
import -window root "$work/root.png"
# The screen left bare around the windows in a desktop's grey-blue, so that their edges show.
convert "$work/root.png" -crop "${width}x${height}+0+0" +repage -fill '#8a96a3' \
  -draw "rectangle $main_width,0 $((main_width + gap - 1)),$((height - 1))" \
  -draw "rectangle $((main_width + gap)),$tester_height $((width - 1)),$((height - 1))" "$out"
echo "screenshots: wrote $out (${width}x${height}, $(replies) answers from the board)"

# The station, on a screen of a station's size: four sockets, the first two
# on boards that answer at once (one with a stuck bit), the third on one that
# answers at the line's pace and is scanned later, so that it is still under
# test when the others are done, the fourth on an adapter that is not there.
start_x 1280x800x24
export XDG_CONFIG_HOME="$work/config"
# A board for the station, named for its report; its device in $device.
station_board() {
  "$build/q417-board" "${@:2}" >"$work/$1.out" &
  pids+=($!)
  wait_until "board $1's device" grep -q . "$work/$1.out"
  device=$(head -n1 "$work/$1.out")
}
station_board good --fast; first=$device
station_board stuck --fast --stuck-bit 65:3:0; second=$device
station_board paced; third=$device
"$build/q417-station" --port "$first" --port "$second" --port "$third" \
  --port /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0 --speed 1 --quick \
  --operator "Ann Smith" --serial-pattern 'SN-[0-9]{4}' --history "$work/history.sqlite3" >"$work/station.log" 2>&1 &
pids+=($!)
wait_until "the station" shown_other '^Q-417 Station$'
station=$(visible '^Q-417 Station$')
# As a scanner types: the serial number, then Enter.
scan() { xdotool type --delay 20 "$1"; xdotool key Return; sleep 0.5; }
answered() { [ "$(grep -c '^reply' "$work/$1.out" || true)" -gt 0 ]; }
scan SN-0041
scan SN-0042
wait_until "socket 2's test to start" answered stuck
sleep 4
scan SN-0043
scan SN-0044
# Sockets 1 and 2 are done when their boards have been quiet for a second.
quiet() {
  local before; before=$(cat "$work/good.out" "$work/stuck.out" | wc -l)
  sleep 1
  [ "$(cat "$work/good.out" "$work/stuck.out" | wc -l)" = "$before" ]
}
for _ in $(seq 30); do quiet && break; done
quiet || fail "sockets 1 and 2 did not end"
sleep 0.5
read -r station_width station_height <<<"$(size "$station")"
import -window root "$work/station.png"
convert "$work/station.png" -crop "${station_width}x${station_height}+0+0" +repage docs/station.png
echo "screenshots: wrote docs/station.png (${station_width}x${station_height})"
