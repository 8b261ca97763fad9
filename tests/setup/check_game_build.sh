#!/usr/bin/env bash
# What ./scripts/run builds in a fresh clone: configured the way it does it in a new folder, on a
# system without libpng (which it does not install), the build needs neither GoogleTest nor Google
# Benchmark, and building its target compiles the game's sources only (no test, benchmark or tool,
# nor the code only they use). A dry run: nothing is compiled.
# Usage: check_game_build.sh SOURCE_DIR
set -euo pipefail
cd "$1"
source scripts/setup.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake -S . -B "$dir" -G "Unix Makefiles" "${game_options[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
  >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log"; fail "configuring as ./scripts/run does"; }
! grep -q -i -e '^GTest_DIR:' -e '^benchmark_DIR:' "$dir/CMakeCache.txt" || fail "GoogleTest or Google Benchmark was looked for"
targets=$(cmake --build "$dir" --target help)
for t in vaurel_tests vaurel_bench window_probe; do
  ! grep -qw "$t" <<<"$targets" || fail "the game's build defines $t"
done
# A dry run stops at the first link, whose library it has not made: -k goes on, and its status
# says nothing.
make -n -k -C "$dir" "$game_target" >"$dir/dry-run" 2>&1 || true
compiled=$(grep -o -E -- '-c [^ ]+\.cpp' "$dir/dry-run" | sed 's/^-c //' | sed "s|^$PWD/||" | sort -u)
grep -qx src/main.cpp <<<"$compiled" || { cat "$dir/dry-run"; fail "the dry run does not compile the game"; }
others=$(grep -v '^src/' <<<"$compiled" || true)
[ -z "$others" ] || fail "building $game_target compiles more than the game: $others"
test_only=$(grep -E '/(headless_platform|png_export|computer_table)\.cpp$' <<<"$compiled" || true)
[ -z "$test_only" ] || fail "building $game_target compiles code only tests and tools use: $test_only"
! grep -q -e 'vaurel-icon' -e 'Drawing the game' "$dir/dry-run" || fail "building $game_target draws the icon"
echo "game build: $(wc -l <<<"$compiled") sources, all under src/"
