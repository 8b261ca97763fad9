#!/usr/bin/env bash
# Full screen in the real window: F11 and Alt+Enter switch to full screen and back, the picture is
# scaled with its proportions kept between black bars, presses are mapped back onto the drawing
# area, and neither key reaches the program. Full screen is the window manager's work (without
# one, X leaves the window as it is), so this test runs a small one, evilwm, on its own Xvfb.
# Usage: full_screen.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
probe=$build/window_probe

for tool in Xvfb evilwm xdotool xwininfo xwd convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (see scripts/setup.sh)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
probe_pid=
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start:"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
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

"$probe" >"$work/out" 2>"$work/err" &
probe_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Le vaurel$' | head -1)
if [ -z "$wid" ]; then
  echo "FAIL: no window titled 'Le vaurel' appeared"
  cat "$work/err"
  exit 1
fi

line() {  # N: waits until the probe has written N lines, prints line N
  for _ in $(seq 100); do
    if [ "$(wc -l <"$work/out")" -ge "$1" ]; then
      sed -n "$1p" "$work/out"
      return 0
    fi
    sleep 0.1
  done
  echo "(nothing)"
}
expect_line() {  # N, extended regex, what it is
  local got
  got=$(line "$1")
  [[ $got =~ ^$2$ ]] || fail "$3: expected /$2/, got '$got'"
}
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
pixel() { xwd -silent -id "$wid" | convert xwd:- -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6; }
expect_pixel() {  # x, y, RRGGBB, what it is
  local got=
  for _ in $(seq 50); do
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] && return 0
    sleep 0.1
  done
  fail "$4: pixel ($1, $2) is '$got', expected $3"
}
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

expect_line 1 'ready 1000 603' "the program's surface"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
expect_size 1000x603 "the window at first"
click 123 45
expect_line 2 'press 123 557' "click in the window"

# Full screen: 1600 x 1000, the picture 1.6 times larger (1600 x 965) between bars 17 pixels high.
# The program's 10 x 10 green square at (100, 200) lies around window pixel (168, 652).
xdotool key F11
expect_size 1600x1000 "F11"
expect_pixel 168 652 12AB34 "green square in full screen"
expect_pixel 800 5 000000 "bar above the picture"
click 123 45
expect_line 3 'press 76 585' "click in full screen"
click 123 5
expect_line 4 'press 76 602' "click on the bar, brought to the top edge"
# F11 gave the program nothing: the next line is the next key typed.
xdotool type --delay 50 a
expect_line 5 'key 97 0 [0-9]+ [0-9]+' "the key typed after F11"

xdotool key F11
expect_size 1000x603 "F11 again"
expect_pixel 105 397 12AB34 "green square back in the window"
click 123 45
expect_line 6 'press 123 557' "click back in the window"

xdotool key alt+Return
expect_size 1600x1000 "Alt+Enter"
xdotool type --delay 50 a
expect_line 7 'key 97 0 [0-9]+ [0-9]+' "the key typed after Alt+Enter"
xdotool key alt+KP_Enter
expect_size 1000x603 "Alt+Enter on the keypad"
click 123 45
expect_line 8 'press 123 557' "click after Alt+Enter"

if [ "$failures" -ne 0 ]; then
  echo "--- probe output"
  cat "$work/out"
  echo "--- probe errors"
  cat "$work/err"
  exit 1
fi
echo "full_screen: all checks passed on display $DISPLAY"
