#!/usr/bin/env bash
# The browser plays a seed's games exactly as the desktop does, at every level of the computer players:
# the simulator compiled to WebAssembly (WEB_BUILD/tools/vaurel-sim.js, run by node) and the native one
# (NATIVE_BUILD/vaurel-sim) play the same games and must print the same results and signature.
#   tests/web/replay.sh WEB_BUILD NATIVE_BUILD
set -euo pipefail
web=$1
native=$2

# Level, detectives, games: the expert thinks a thousand times longer than the others.
cases=(
  "debutant 5 200"
  "confirme 5 40"
  "confirme 3 40"
  "expert 5 2"
  "expert 3 1"
)
failed=0
for c in "${cases[@]}"; do
  read -r level detectives games <<<"$c"
  args=(--games "$games" --seed 17 --detectives "$detectives" --fugitif "$level" --detectives-niveau "$level")
  # The processor times differ from one build to the other; the games must not.
  here=$("$native/vaurel-sim" "${args[@]}" | sed 's/ decision_cpu_[a-z]*_ms [0-9.]*//g')
  there=$(node "$web/tools/vaurel-sim.js" "${args[@]}" | sed 's/ decision_cpu_[a-z]*_ms [0-9.]*//g')
  if [ "$here" = "$there" ]; then
    echo "ok: $level, $detectives detectives, $games games: $here"
  else
    echo "FAIL: $level, $detectives detectives: native '$here', browser '$there'" >&2
    failed=1
  fi
done
exit $failed
