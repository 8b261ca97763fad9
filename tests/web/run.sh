#!/usr/bin/env bash
# End-to-end tests of the browser page in headless Chromium: tests/web/run.sh WEB_BUILD NATIVE_BUILD
# WEB_BUILD holds site/ and bench/ (emcmake cmake); NATIVE_BUILD gives e2e_screens, which draws the
# screens the page must show with the game's own code, and vaurel-serveur. Needs node, Debian's chromium and the
# pinned playwright-core in tests/web/node_modules (scripts/web --test installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The build folder served on a free port: the page in site/, the plan's timing in bench/.
node "$here/../../scripts/web-server.mjs" "$web" 0 >"$work/address" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.1; done
address=$(head -1 "$work/address")
[ -n "$address" ] || { echo "FAIL: the web server did not start" >&2; exit 1; }

SITE=${address}site/ BENCH=${address}bench/plan_bench.html WASM=$web/site/vaurel.wasm \
  SCREENS=$native/e2e_screens SHOTS=$web/e2e-shots \
  node "$here/e2e.mjs"

# A game across devices against the real game server, started by the test.
SITE_FOLDER=$web/site SERVER=$native/vaurel-serveur SCREENS=$native/e2e_screens node "$here/plusieurs.mjs"
