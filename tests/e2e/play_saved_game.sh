#!/usr/bin/env bash
# The real game in a real window under Xvfb, driven by xdotool like a person would: from a fresh
# folder holding "nosound.txt" and a prepared "vaurel.sauv", click through the welcome text and the
# menu, load the saved game, play the human detective's move by clicking its ticket and station,
# press Escape between rounds, save under a name with an accented letter, quit. Then check the exit
# status and the file; then start again and close the window from the menu. Screenshots of every
# step are kept in BUILD_DIR/e2e-shots/play_saved_game/.
#
# The saved game: a computer fugitive at station 86 with taxi tickets only, against the red
# detective alone (human, taxi tickets only) at station 17. Station 19, where the detective goes,
# is far out of the fugitive's reach, so the round ends with nobody found whatever he does.
set -euo pipefail
build=$(cd "$1" && pwd)
helper=$build/e2e_screens
game=$build/vaurel

# shellcheck source=SCRIPTDIR/lib/x11.sh
. "$(dirname "$0")/lib/x11.sh"
require_tools Xvfb xdotool xwd convert

work=$(mktemp -d)
shots=$build/e2e-shots/play_saved_game
rm -rf "$shots" && mkdir -p "$shots"
game_pid=
cleanup() {
  stop_x11 "$game_pid"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "screenshots in $shots" >&2
  exit 1
}

start_xvfb 1280x800x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
reference_screens

# The working folder of the game: the mute marker and one saved game in slot 1.
: >"$work/nosound.txt"
record="86-0-0-4-0-0/17-0-0-10-1/1-4-8-10-0/2-4-8-10-0/3-4-8-10-0/5-4-8-10-0/0/1/86.1/4/0"
{
  printf 'Poursuite#%s\n' "$record"
  for _ in 2 3 4 5 6 7 8 9; do printf '#\n'; done
} >"$work/vaurel.sauv"

(cd "$work" && exec "$game") &
game_pid=$!
wid=$(game_window 60) || fail "no window named Le vaurel"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

station_colour() {  # station shot: the colour at the station's centre
  local column row
  read -r column row < <("$helper" point station "$1")
  "$helper" pixel "$2" "$column" "$row"
}
key() {
  xdotool key --delay 50 "$@"
}
prompt_changed() {  # earlier shot, shot
  [ "$("$helper" diff "$1" "$2" prompt)" -gt 0 ]
}
red=$("$helper" colour red_detective)

game_screen() {  # shot: the red detective's pawn on its station, a red prompt under the panels
  [ "$(station_colour 17 "$1")" = "$red" ] && [ "$(station_colour 19 "$1")" != "$red" ] && red_prompt "$1"
}
taxi_ticket_offered() {  # shot: the taxi ticket under the map, and no métro or bus ticket
  [ "$("$helper" button "$1" taxi)" = 0 ] && [ "$("$helper" other "$1" strip metro_bus_tickets)" = 0 ]
}
destination_asked() {  # shot: the ticket buttons gone from the strip, the prompt changed
  [ "$("$helper" other "$1" strip ticket_buttons)" = 0 ] && prompt_changed "$ticket_shot" "$1"
}
detective_moved() {  # shot: the red pawn on station 19, the prompt between rounds again
  [ "$(station_colour 19 "$1")" = "$red" ] && [ "$(station_colour 17 "$1")" != "$red" ] &&
    [ "$("$helper" diff "$round_prompt" "$1" prompt)" = 0 ]
}

# The opening is muted by nosound.txt; it ends on the welcome text, whose message says that the
# saved games were read.
wait_for welcome same_as "$shots/reference-welcome.png"
click_at centre

# Loading is offered (a game is saved); saving and resuming are not (no game in progress).
wait_for menu same_as "$shots/reference-menu_saves.png"
click_menu_entry 2
wait_for load_list same_as "$shots/reference-load_list.png"
key 1
wait_for load_question same_as "$shots/reference-load_question.png"
key c

# The loaded game at once: the board with the red detective on 17 and the prompt between rounds.
wait_for game game_screen
round_prompt=$last
click_at map
# The computer fugitive asks for a click before his move.
wait_for fugitive_prompt prompt_changed "$round_prompt"
click_at map
wait_for ticket_choice taxi_ticket_offered
ticket_shot=$last
click_at ticket taxi
wait_for destination_choice destination_asked
click_at station 19
wait_for detective_moved detective_moved

# Escape between rounds: back to the menu, with saving and resuming now offered.
key Escape
wait_for menu_in_progress same_as "$shots/reference-menu_saves_game.png"
click_menu_entry 3
wait_for save_list same_as "$shots/reference-save_list.png"
key 2
wait_for name_entry same_as "$shots/reference-name_entry.png"
xdotool type --delay 100 'Fée 1'
wait_for name_typed same_as "$shots/reference-name_typed.png"
key Return
wait_for saved same_as "$shots/reference-saved.png"
wait_for menu_after_save same_as "$shots/reference-menu_saves_game.png"

click_menu_entry 5
wait_for farewell same_as "$shots/reference-farewell.png"

expect_game_exit "quitting from the menu"

# The file: slot 1 as prepared, slot 2 the game as it stands after the round, under the name typed.
mapfile -t lines < <(tr -d '\r' <"$work/vaurel.sauv")
[ "${#lines[@]}" = 9 ] || fail "vaurel.sauv has ${#lines[@]} lines"
[ "${lines[0]}" = "Poursuite#$record" ] || fail "slot 1 changed: ${lines[0]}"
for k in 2 3 4 5 6 7 8; do [ "${lines[$k]}" = "#" ] || fail "slot $((k + 1)) is not empty"; done
name_bytes=$(printf '%s' "${lines[1]%%#*}" | od -An -tx1 | tr -d ' \n')
[ "$name_bytes" = 46e9652031 ] || fail "the name is not F, Latin-1 e acute, e, space, 1: $name_bytes"
IFS=/ read -r -a fields <<<"${lines[1]#*#}"
[ "${#fields[@]}" = 11 ] || fail "the saved record has ${#fields[@]} fields: ${lines[1]}"
[ "${fields[1]}" = 19-0-0-9-1 ] || fail "the red detective is not on 19 with 9 taxi tickets: ${fields[1]}"
[[ "${fields[0]}" =~ ^[0-9]+-0-0-4-0-0$ ]] || fail "the fugitive did not spend a taxi ticket and get one: ${fields[0]}"
[ "${fields[0]%%-*}" != 86 ] || fail "the fugitive did not move"
[ "${fields[9]}" = 5 ] || fail "the fugitive has made ${fields[9]} moves, not 5"
leftovers=$(cd "$work" && ls -A | grep -v -x -e nosound.txt -e vaurel.sauv || true)
[ -z "$leftovers" ] || fail "the game left other files: $leftovers"

# Closing the window ends the game with status 0 too, and leaves the file as it was.
cp "$work/vaurel.sauv" "$work/before"
(cd "$work" && exec "$game") &
game_pid=$!
wid=$(game_window 60) || fail "no window named Le vaurel"
wait_for welcome_again same_as "$shots/reference-welcome.png"
click_at centre
wait_for menu_again same_as "$shots/reference-menu_saves.png"
"$build/x11_close" "$wid" || fail "could not ask the window to close"
expect_game_exit "closing the window"
cmp -s "$work/before" "$work/vaurel.sauv" || fail "closing the window changed vaurel.sauv"
rm "$work/before"
echo "play_saved_game: ok ($step steps)"
