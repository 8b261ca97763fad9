# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # variables shared with the scripts that source this file
# Pieces shared by the tests that drive a real window under a private Xvfb (sourced, not run).
#
# The functions speak of a few variables the script sets: `wid`, the window under test; for the
# window probe, `work` (its output in $work/out, its errors in $work/err); for the game,
# `game_pid`, `helper` (the e2e_screens program) and `shots` (the screenshots folder).
# `fail` reports a failed check. The one here counts it, and `report_failures` ends the script
# on them once every check has run; a script whose later steps rest on the earlier ones defines
# its own `fail`, which ends it at once, after sourcing this file.

xvfb_pid=
xvfb_dir=

# start_xvfb SCREEN [skip]: starts an Xvfb of its own with one screen of SCREEN (WxHxD), lets it
# pick a free display, waits up to 10 s until it accepts clients and exports DISPLAY. If it does
# not start, prints its log and ends the script: as a failure, or with "skip" as a skipped test
# (status 0). The script's EXIT trap must call stop_x11.
start_xvfb() {
  local screen=$1 on_failure=${2:-fail}
  xvfb_dir=$(mktemp -d)
  # Xvfb writes the display number to descriptor 3 once it accepts clients.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$xvfb_dir/display" >"$xvfb_dir/log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$xvfb_dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$xvfb_dir/display" ]; then
    if [ "$on_failure" = skip ]; then
      echo "SKIP: Xvfb cannot start here, the real window is not tested:"
    else
      echo "FAIL: Xvfb did not start:"
    fi
    cat "$xvfb_dir/log"
    [ "$on_failure" = skip ] && exit 0
    exit 1
  fi
  DISPLAY=":$(head -1 "$xvfb_dir/display")"
  export DISPLAY
}

# stop_x11 PID...: ends the processes named (empty ones are passed over), then Xvfb, and waits
# for them. For the scripts' EXIT traps.
stop_x11() {
  local pid
  for pid in "$@" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  for pid in "$@" "$xvfb_pid"; do
    if [ -n "$pid" ]; then wait "$pid" 2>/dev/null || true; fi
  done
  xvfb_pid=
  if [ -n "$xvfb_dir" ]; then rm -rf "$xvfb_dir"; fi
}

# require_tools TOOL...: ends the script as failed unless every tool is on the PATH.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (see scripts/setup.sh)"; exit 1; }
  done
}

# game_window SECONDS: waits up to SECONDS for a window titled "Le vaurel" and prints its id;
# status 1 if none appeared.
game_window() {
  local id
  id=$(timeout "$1" xdotool search --sync --name '^Le vaurel$' | head -1) || true
  [ -n "$id" ] && echo "$id"
}

click_window() {  # column row of the window, from its top left
  xdotool mousemove --window "$wid" "$1" "$2" click 1
}

# --- The window probe

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# start_probe PROGRAM: starts the window probe (output in $work/out, errors in $work/err; its
# process in probe_pid) and waits up to 20 s for its window (in wid); ends the script as failed
# if none appeared.
start_probe() {
  "$1" >"$work/out" 2>"$work/err" &
  probe_pid=$!
  wid=$(game_window 20)
  if [ -z "$wid" ]; then
    echo "FAIL: no window titled 'Le vaurel' appeared"
    cat "$work/err"
    exit 1
  fi
}

# line N: waits up to 10 s until the probe's output has at least N lines; prints line N, or
# "(nothing)". line_within N TENTHS waits up to TENTHS tenths of a second.
line() {
  line_within "$1" 100
}
line_within() {
  local n=$1
  for _ in $(seq "$2"); do
    if [ "$(wc -l <"$work/out")" -ge "$n" ]; then
      sed -n "${n}p" "$work/out"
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

# pixel x y: the colour (RRGGBB) of window pixel (x, y), counted from the window's top left,
# from a screenshot.
pixel() {
  xwd -silent -id "$wid" | convert xwd:- -format "%[hex:p{$1,$2}]" info: 2>/dev/null | cut -c1-6
}
expect_pixel() {  # x, y, RRGGBB, what it is
  local got=
  for _ in $(seq 50); do
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] && return 0
    sleep 0.1
  done
  fail "$4: pixel ($1, $2) is '$got', expected $3"
}

# report_failures: if a check failed, shows what the probe said and ends the script with status 1.
report_failures() {
  [ "$failures" -eq 0 ] && return 0
  echo "--- probe output"
  cat "$work/out"
  echo "--- probe errors"
  cat "$work/err"
  exit 1
}

# --- The game, checked from screenshots

step=0
# wait_for NAME TEST...: takes screenshots of the window as NN-NAME.png in $shots until TEST, run
# with the screenshot's path last, succeeds (for up to 40 s); the last one is kept in $last.
wait_for() {
  local name=$1 path
  shift
  step=$((step + 1))
  for _ in $(seq 160); do
    path=$(printf '%s/%02d-%s.png' "$shots" "$step" "$name")
    xwd -id "$wid" -silent | convert xwd:- "$path"
    if "$@" "$path"; then
      last=$path
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "step $step ($name): the game has ended"
    sleep 0.25
  done
  fail "step $step ($name): the screen never showed what was expected (screenshots in $shots)"
}
same_as() {  # reference shot: every pixel of the window as drawn by the game's own code
  [ "$("$helper" diff "$2" "$1")" = 0 ]
}
red_prompt() {  # shot: the prompt area holds text in the prompt's colour
  [ "$("$helper" count "$1" prompt prompt)" -gt 100 ]
}
click_at() {  # NAME [ARG]: a point of the game's screens by its name (see e2e_screens point)
  local column row
  read -r column row < <("$helper" point "$@") || fail "no point $*"
  click_window "$column" "$row"
}
click_menu_entry() {  # n, from the top
  click_at menu "$1"
}
# reference_screens: draws the reference screens with the game's own code, as
# $shots/reference-NAME.png.
reference_screens() {
  local f
  "$helper" reference "$shots" >/dev/null || fail "cannot draw the reference screens"
  for f in "$shots"/*.png; do mv "$f" "$shots/reference-$(basename "$f")"; done
}
# expect_game_exit WHAT: waits up to 10 s for the game to end after WHAT; fails unless its exit
# status is 0.
expect_game_exit() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" = 0 ] || fail "$1: the game ended with exit status $status"
}
