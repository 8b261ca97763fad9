#!/usr/bin/env bash
# The real game window under its own Xvfb: exact drawing area and position, exact pixels on
# screen, presses and keys arriving with the right coordinates and codes, scaling when the
# window is resized, a tone's length, and closing the window ending the program with status 0.
# Usage: window.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
probe=$build/window_probe
closer=$build/x11_close
helper=$build/e2e_screens

# shellcheck source=SCRIPTDIR/lib/x11.sh
. "$(dirname "$0")/lib/x11.sh"

work=$(mktemp -d)
probe_pid=
cleanup() {
  stop_x11 "$probe_pid"
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1600x1000x24 skip
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# A French keyboard has é on a key of its own: typing it then needs no keymap change, which
# the program could see too late on a loaded machine and drop the character.
setxkbmap fr 2>/dev/null || echo "note: no French keymap, é is typed through a remapped key"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # X11 libraries leak a little at exit

# The window the game asks for, which the probe asks for too. The probe's marks, presses and
# their expected pixels below are the probe's own and are written for this 1000 × 603 area.
read -r window_x window_y window_w window_h < <("$helper" geometry)
start_probe "$probe"

expect_line 1 "ready $window_w $window_h" "the program's surface"
# No window manager gives the window the keyboard focus here: give it, as one would.
xdotool windowfocus --sync "$wid" 2>/dev/null || true

info=$(xwininfo -id "$wid")
geometry=$(echo "$info" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
expected="$window_x $window_y $window_w $window_h"
[ "$geometry" = "$expected" ] || fail "window at (x y w h) = $geometry, expected $expected"

# The program filled (100, 200)-(109, 209) with 12AB34 and plotted C81E64 at its origin:
# window row = 602 - surface y.
expect_pixel 105 397 12AB34 "filled rectangle"
expect_pixel 0 602 C81E64 "bottom-left pixel"

xdotool mousemove --window "$wid" 123 45 click 1
expect_line 2 'press 123 557' "left click"
xdotool mousemove --window "$wid" 10 20 click 3
expect_line 3 'press 10 582' "right click"
# The first key can reach the window before the keyboard focus does on a loaded machine, and
# is then lost: é is typed again until the program reports it. A first é that arrives late
# shows as one more line of the same, which is passed over.
for _ in 1 2 3 4 5; do
  xdotool type --delay 50 'é'
  [ "$(line_within 4 30)" != "(nothing)" ] && break
done
sleep 1
n=4
while [ "$(line_within $((n + 1)) 1)" = "$(line 4)" ]; do n=$((n + 1)); done
expect_line "$n" 'key 233 0 [0-9]+ [0-9]+' "typed é"
xdotool key Return
expect_line $((n + 1)) 'key 13 0 [0-9]+ [0-9]+' "Enter"
xdotool key KP_Enter
expect_line $((n + 2)) 'key 13 0 [0-9]+ [0-9]+' "keypad Enter"
xdotool key Escape
expect_line $((n + 3)) 'key 27 0 [0-9]+ [0-9]+' "Escape"
xdotool key BackSpace
expect_line $((n + 4)) 'key 8 0 [0-9]+ [0-9]+' "Backspace"
xdotool mousemove --window "$wid" 200 100 mousedown 1
expect_line $((n + 5)) 'press 200 502' "button held down"
xdotool type --delay 50 a
expect_line $((n + 6)) 'key 97 1 200 502' "key typed with the button held"
xdotool mouseup 1
xdotool type --delay 50 b
got=$(line $((n + 7)))
ms=${got#beep }
if [[ ! $ms =~ ^[0-9]+$ ]] || [ "$ms" -lt 290 ] || [ "$ms" -gt 2000 ]; then
  fail "a 300 ms tone: got '$got'"
fi

# Wider window: the picture keeps its size, centred between bars 250 pixels wide.
xdotool windowsize "$wid" 1500 603
expect_pixel 355 397 12AB34 "filled rectangle after resizing"
xdotool mousemove --window "$wid" 350 100 click 1
expect_line $((n + 8)) 'press 100 502' "click after resizing"
xdotool mousemove --window "$wid" 10 100 click 1
expect_line $((n + 9)) 'press 0 502' "click on the bar"

# Closing the window ends the program with status 0.
"$closer" "$wid" || fail "could not ask the window to close"
(sleep 10 && kill "$probe_pid" 2>/dev/null) &
watchdog=$!
wait "$probe_pid"
status=$?
kill "$watchdog" 2>/dev/null
probe_pid=
[ "$status" = 0 ] || fail "closing the window: exit status $status"

report_failures
echo "window: all checks passed on display $DISPLAY"
