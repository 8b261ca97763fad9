#!/usr/bin/env bash
# Full screen in the real window: F11 and Alt+Enter switch to full screen and back, the picture is
# scaled with its proportions kept between black bars, presses are mapped back onto the drawing
# area, and neither key reaches the program. Full screen is the window manager's work (without
# one, X leaves the window as it is), so this test runs a small one, evilwm, on its own Xvfb.
# Usage: full_screen.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
probe=$build/window_probe
helper=$build/e2e_screens

# shellcheck source=SCRIPTDIR/lib/x11.sh
. "$(dirname "$0")/lib/x11.sh"
require_tools Xvfb evilwm xdotool xwininfo xwd convert

work=$(mktemp -d)
wm_pid=
probe_pid=
cleanup() {
  stop_x11 "$probe_pid" "$wm_pid"
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1600x1000x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # X11 libraries leak a little at exit

# Xvfb has no font files but its built-in "fixed", which evilwm must be told to use.
evilwm -fn fixed >"$work/wm.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
kill -0 "$wm_pid" 2>/dev/null || { echo "FAIL: evilwm did not start:"; cat "$work/wm.log"; exit 1; }

# The window the game asks for, which the probe asks for too; the full-screen figures below are
# worked out for this 1000 × 603 area.
read -r _ _ window_w window_h < <("$helper" geometry)
start_probe "$probe"

size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
expect_size() {  # WxH, what it is
  local got=
  for _ in $(seq 50); do
    got=$(size)
    [ "$got" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the window is $got, expected $1"
}
expect_line 1 "ready $window_w $window_h" "the program's surface"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
expect_size "${window_w}x$window_h" "the window at first"
click_window 123 45
expect_line 2 'press 123 557' "click in the window"

# Full screen: 1600 x 1000, the picture 1.6 times larger (1600 x 965) between bars 17 pixels high.
# The program's 10 x 10 green square at (100, 200) lies around window pixel (168, 652).
xdotool key F11
expect_size 1600x1000 "F11"
expect_pixel 168 652 12AB34 "green square in full screen"
expect_pixel 800 5 000000 "bar above the picture"
click_window 123 45
expect_line 3 'press 76 585' "click in full screen"
click_window 123 5
expect_line 4 'press 76 602' "click on the bar, brought to the top edge"
# F11 gave the program nothing: the next line is the next key typed.
xdotool type --delay 50 a
expect_line 5 'key 97 0 [0-9]+ [0-9]+' "the key typed after F11"

xdotool key F11
expect_size "${window_w}x$window_h" "F11 again"
expect_pixel 105 397 12AB34 "green square back in the window"
click_window 123 45
expect_line 6 'press 123 557' "click back in the window"

xdotool key alt+Return
expect_size 1600x1000 "Alt+Enter"
xdotool type --delay 50 a
expect_line 7 'key 97 0 [0-9]+ [0-9]+' "the key typed after Alt+Enter"
xdotool key alt+KP_Enter
expect_size "${window_w}x$window_h" "Alt+Enter on the keypad"
click_window 123 45
expect_line 8 'press 123 557' "click after Alt+Enter"

report_failures
echo "full_screen: all checks passed on display $DISPLAY"
