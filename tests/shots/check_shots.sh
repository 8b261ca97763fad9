#!/usr/bin/env bash
# Runs vaurel-shots into a fresh folder (created by the tool itself) and checks that every
# expected PNG is there with its width and height, read from the PNG header.
set -euo pipefail
shots=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/new/folder"
"$shots" "$out" >"$work/log"

png_size() {  # width and height from the IHDR chunk, bytes 16 to 23
  local bytes
  bytes=($(od -An -tu1 -j16 -N8 "$1"))
  echo $(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3])) \
    $(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))
}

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
  if [[ "$(od -An -tx1 -N8 "$file" | tr -d ' \n')" != 89504e470d0a1a0a ]]; then
    echo "not a PNG: $name"
    failures=$((failures + 1))
    continue
  fi
  size=$(png_size "$file")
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
