#!/usr/bin/env bash
# Makes the Debian packages with ./scripts/package; checks the server's with check_server_package.sh,
# and the game's as a player's system would meet it:
# lintian, the desktop entry, the AppStream description, the manual page and the icons; then, as
# root, installs it, starts the installed game through its desktop entry's command from a fresh
# home folder, plays as far as saving a game (which must land in that home's data folder), and
# removes the package, which must take every file it installed and leave the saved games alone.
# The package is removed again whatever happens. Usage: check_package.sh BUILD_DIR
# (a build with VAUREL_TESTS, for e2e_screens and x11_close).
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/../.."
helper=$build/e2e_screens
# shellcheck source=SCRIPTDIR/../e2e/lib/x11.sh
. tests/e2e/lib/x11.sh
# shellcheck source=SCRIPTDIR/../support/png.sh
. tests/support/png.sh

work=$(mktemp -d)
installed=
game_pid=
cleanup() {
  stop_x11 "$game_pid"
  if [ -n "$installed" ] && dpkg-query -W -f='${Status}' vaurel 2>/dev/null | grep -q 'install ok'; then
    dpkg -r vaurel >/dev/null || echo "could not remove the package vaurel" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Made as a publisher would, with the address where the pictures of docs/images are published.
shots_url=https://vaurel.example.org/images/
VAUREL_SCREENSHOTS_URL=$shots_url ./scripts/package >"$work/package.log" 2>&1 || {
  cat "$work/package.log"
  fail "./scripts/package failed"
}
deb=$(pwd)/$(sed -n 's/^Paquet : //p' "$work/package.log")
[ -f "$deb" ] || fail "no package named in the output of ./scripts/package"
[[ $(basename "$deb") =~ ^vaurel_[0-9.]+_amd64\.deb$ ]] || fail "unexpected package name $(basename "$deb")"
echo "package: $(basename "$deb")"

# lintian: neither errors nor warnings (its notes are shown).
lintian --tag-display-limit 0 -I -E --pedantic "$deb" >"$work/lintian" 2>&1 || true
grep -v -e '^running with root privileges' "$work/lintian" || true
! grep -q '^[EW]: ' "$work/lintian" || fail "lintian reports errors or warnings"

# The content, unpacked.
root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "the package does not depend on SDL2's library"
[ -x "$root/usr/games/vaurel" ] || fail "no executable /usr/games/vaurel"
# libpng serves the tests and the tools that draw the icons, never the player's game.
! readelf -d "$root/usr/games/vaurel" | grep NEEDED | grep -q libpng || fail "the game links libpng"
! dpkg-deb -f "$deb" Depends | grep -q libpng || fail "the package depends on libpng"
entry=$root/usr/share/applications/vaurel.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "vaurel --dossier-donnees" ] || fail "the desktop entry runs '$exec_line'"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">vaurel.desktop</launchable>' "$metainfo" ||
  fail "the AppStream description does not name the desktop entry"
# Its screenshots: the game's own pictures, under the address given.
shots=$(sed -n "s|.*<image type=\"source\"[^>]*>${shots_url}\([^<]*\)</image>.*|\1|p" "$metainfo")
[ "$(echo "$shots" | wc -w)" -eq 3 ] || fail "the AppStream description lists '$shots' as screenshots"
for shot in $shots; do
  [ -f "docs/images/$shot" ] || fail "the screenshot $shot is not a picture of docs/images"
done
for size in 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/vaurel.png
  [ -f "$icon" ] || fail "no icon of $size pixels"
  [ "$(png_size "$icon")" = "$size $size" ] || fail "the icon of $size pixels is no PNG of that size"
done
# The manual page renders without complaints and tells what the issue asks of it.
page=$root/usr/share/man/man6/vaurel.6.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err" | tr -s ' ' >"$work/man.txt" ||
  fail "man -l failed"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man reports problems with the page"; }
for text in 'vaurel - jeu de poursuite' 'JOUER' 'vaurel.sauv' 'nosound.txt' '~/.local/share/vaurel' \
  '--dossier-donnees' 'F11'; do
  grep -qF -- "$text" "$work/man.txt" || fail "the manual page does not say '$text'"
done
zcat "$root/usr/share/doc/vaurel/changelog.gz" | head -1 | grep -q "^vaurel ($(dpkg-deb -f "$deb" Version))" ||
  fail "the changelog does not start with this version"
grep -q '^License: MIT' "$root/usr/share/doc/vaurel/copyright" || fail "the copyright file has no MIT licence"

# The server's package, made by the same ./scripts/package, checked on its own.
server_deb=$(pwd)/$(sed -n 's/^Paquet du serveur : //p' "$work/package.log")
[ -f "$server_deb" ] || fail "no server package named in the output of ./scripts/package"
bash tests/package/check_server_package.sh "$server_deb"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root; the package was checked without installing it"
  exit 0
fi
if dpkg-query -W -f='${Status}' vaurel 2>/dev/null | grep -q 'install ok'; then
  echo "SKIP: a package vaurel is installed already and is left alone; the package was checked without installing it"
  exit 0
fi

# Installing and removing must leave these folders exactly as they were.
watched=(/usr/games /usr/share/applications /usr/share/icons/hicolor /usr/share/man/man6 /usr/share/metainfo
  /usr/share/doc)
snapshot() {  # the files and folders under the watched folders, without the caches desktops rebuild
  find "${watched[@]}" 2>/dev/null | grep -v -e '/icon-theme\.cache$' -e '/mimeinfo\.cache$' | sort
}
snapshot >"$work/before"
installed=yes
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
dpkg -L vaurel | sort >"$work/listed"
grep -qx /usr/games/vaurel "$work/listed" || fail "dpkg -L does not list /usr/games/vaurel"

# The installed game, started as the desktop menu starts it, by a player with a fresh home folder
# and no XDG_DATA_HOME, from another folder (where nothing must appear).
require_tools Xvfb xdotool xwd convert
start_xvfb 1280x800x24
shots=$build/e2e-shots/package
rm -rf "$shots" && mkdir -p "$shots"
reference_screens

home=$work/home
elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere"
desktop_exec=$(sed -n 's/^Exec=//p' /usr/share/applications/vaurel.desktop)
# shellcheck disable=SC2086 # the command line of the entry, split into words as desktops do
(cd "$elsewhere" && exec env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games DISPLAY="$DISPLAY" \
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy $desktop_exec) &
game_pid=$!
wid=$(game_window 60) || fail "no window named Le vaurel"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

data=$home/.local/share/vaurel
[ -d "$data" ] || fail "the game did not make $data"
[ "$(stat -c %a "$data")" = 700 ] || fail "$data has mode $(stat -c %a "$data"), not 700"

differs_from() { [ "$("$helper" diff "$2" "$1")" != 0 ]; }

# The opening plays (no marker file in the fresh data folder), then the welcome of a first start.
wait_for welcome same_as "$shots/reference-welcome_first.png"
click_at centre
wait_for menu same_as "$shots/reference-menu_first.png"
click_menu_entry 1
wait_for configuration differs_from "$shots/reference-menu_first.png"
xdotool key Return
wait_for game red_prompt
xdotool key Escape
wait_for menu_game same_as "$shots/reference-menu_game.png"
click_menu_entry 3
wait_for save_list differs_from "$shots/reference-menu_game.png"
xdotool key 1
wait_for name_entry same_as "$shots/reference-name_entry.png"
xdotool type --delay 100 'Essai 1'
xdotool key Return
wait_for saved same_as "$shots/reference-saved.png"
wait_for menu_saved same_as "$shots/reference-menu_saves_game.png"
click_menu_entry 5
wait_for farewell same_as "$shots/reference-farewell.png"
expect_game_exit "quitting from the menu"

[ -f "$data/vaurel.sauv" ] || fail "no vaurel.sauv in $data"
[ "$(head -1 "$data/vaurel.sauv" | cut -d'#' -f1)" = 'Essai 1' ] || fail "slot 1 of vaurel.sauv: $(head -1 "$data/vaurel.sauv")"
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote in the folder it was started from: $(ls -A "$elsewhere")"
[ ! -e "$home/vaurel.sauv" ] || fail "the game wrote vaurel.sauv at the top of the home folder"

# Removing: every file the package installed goes, the player's saved games stay.
dpkg -r vaurel >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
installed=
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "dpkg -r left $path"
done <"$work/listed"
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "installing and removing the package changed the folders above"
[ -f "$data/vaurel.sauv" ] || fail "removing the package removed the saved games"
echo "package: ok ($step steps)"
