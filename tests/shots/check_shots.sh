#!/usr/bin/env bash
# Runs vaurel-shots into a fresh folder (created by the tool itself) and checks that every
# expected PNG is there with its width and height, read from the PNG header.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/png.sh
. "$(dirname "$0")/../support/png.sh"
shots=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/new/folder"
"$shots" "$out" >"$work/log"

failures=0
passed=0
while read -r name width height; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  file="$out/$name"
  if [[ ! -f "$file" ]]; then
    echo "missing: $name"
    failures=$((failures + 1))
    continue
  fi
  if ! size=$(png_size "$file"); then
    echo "not a PNG: $name"
    failures=$((failures + 1))
    continue
  fi
  if [[ "$size" != "$width $height" ]]; then
    echo "$name is $size, expected $width $height"
    failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
done <"$expected"

# Every PNG written must be listed, so a new shot also gets its size checked.
for file in "$out"/*.png; do
  name=$(basename "$file")
  if ! grep -q "^$name " "$expected"; then
    echo "unlisted shot: $name (add it to $(basename "$expected"))"
    failures=$((failures + 1))
  fi
done

echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
