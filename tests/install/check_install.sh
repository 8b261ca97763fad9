#!/usr/bin/env bash
# Installs the build into a fresh folder and checks that the game, its desktop entry, its icons,
# its manual page and its AppStream description land where desktops and man look for them.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/png.sh
. "$(dirname "$0")/../support/png.sh"
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/games/vaurel" ] || fail "no executable games/vaurel"
# libpng serves the tests and the tools, never the player's game.
! readelf -d "$prefix/games/vaurel" | grep NEEDED | grep -q libpng || fail "the game links libpng"
entry="$prefix/share/applications/vaurel.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Name=Le vaurel' "$entry" || fail "desktop entry without its French name"
grep -qx 'Exec=vaurel --dossier-donnees' "$entry" || fail "desktop entry does not start vaurel in the data folder"
grep -qx 'Icon=vaurel' "$entry" || fail "desktop entry without its icon"
grep -q '^Comment=.*détectives' "$entry" || fail "desktop entry without its French comment"
for size in 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vaurel.png"
  [ -f "$icon" ] || fail "no icon of $size pixels"
  [ "$(png_size "$icon")" = "$size $size" ] || fail "icon $size is not a PNG of $size x $size"
done
zcat "$prefix/share/man/man6/vaurel.6.gz" | grep -q '^\.TH VAUREL 6' || fail "no manual page vaurel(6)"
ls "$prefix"/share/metainfo/*.metainfo.xml >/dev/null || fail "no AppStream description"
[ -f "$prefix/share/doc/vaurel/copyright" ] || fail "no copyright file"
zcat "$prefix/share/doc/vaurel/changelog.gz" | head -1 | grep -q '^vaurel (' || fail "no changelog"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
echo "install: ok"
