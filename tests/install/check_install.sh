#!/usr/bin/env bash
# Installs the build into a fresh folder and checks that the game, its desktop entry and its
# icon land where desktops look for them.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/vaurel" ] || fail "no executable bin/vaurel"
entry="$prefix/share/applications/vaurel.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Name=Le vaurel' "$entry" || fail "desktop entry without its French name"
grep -qx 'Exec=vaurel' "$entry" || fail "desktop entry does not start vaurel"
grep -qx 'Icon=vaurel' "$entry" || fail "desktop entry without its icon"
grep -q '^Comment=.*détectives' "$entry" || fail "desktop entry without its French comment"
icon="$prefix/share/icons/hicolor/128x128/apps/vaurel.png"
[ -f "$icon" ] || fail "no icon"
# PNG signature, then the IHDR chunk: width and height 128.
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "icon is not a PNG"
[ "$(dd if="$icon" bs=1 skip=16 count=8 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 0000008000000080 ] ||
  fail "icon is not 128 x 128"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
echo "install: ok"
