# The simulator's own checks: a small fixed run whose signature pins the computer players' behaviour (a
# change of behaviour must change this line on purpose), other options running clean, and --decide.
if(TARGET vaurel-sim)
  add_test(NAME sim.signature COMMAND vaurel-sim --games 30 --seed 7)
  set_tests_properties(sim.signature PROPERTIES PASS_REGULAR_EXPRESSION
    "^games 30 detectives [0-9]+ \\([0-9.]+%\\) fugitive [0-9]+ \\([0-9.]+%\\) .* signature fc0c2915c9fecb9f\n$")
  # The stronger levels' own signatures: a few whole games each, so that a change meant only to make them
  # faster cannot alter a decision unnoticed.
  foreach(run IN ITEMS "confirme;confirme;4;40;5;943ad10441aad952" "expert;expert;5;2;5;416117a633abd705"
                       "expert;expert;3;2;6;86e0ed3c9c06af53")
    list(GET run 0 fugitive)
    list(GET run 1 detectives)
    list(GET run 2 count)
    list(GET run 3 games)
    list(GET run 4 seed)
    list(GET run 5 signature)
    add_test(NAME sim.signature_${fugitive}_${detectives}_${count} COMMAND vaurel-sim --games ${games}
      --seed ${seed} --detectives ${count} --fugitif ${fugitive} --detectives-niveau ${detectives})
    set_tests_properties(sim.signature_${fugitive}_${detectives}_${count} PROPERTIES
      PASS_REGULAR_EXPRESSION " signature ${signature}\n$")
  endforeach()
  add_test(NAME sim.options COMMAND vaurel-sim --games 30 --seed 3 --detectives 2 --unlimited --no-black)
  add_test(NAME sim.decide COMMAND vaurel-sim --decide
    "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0")
  set_tests_properties(sim.decide PROPERTIES PASS_REGULAR_EXPRESSION "^fugitive pool 3\n67/3\n63/3\n62/3\ndetectives pool 7\n")
  # Exit status 1 and one line on the error output.
  add_test(NAME sim.decide_unreadable COMMAND sh -c
    "out=$($0 --decide 64-3-2/1/1 2>&1); test $? = 1 && test \"$out\" = 'vaurel-sim: unreadable game record'"
    $<TARGET_FILE:vaurel-sim>)
  # Every pair of levels plays whole games under the simulator's invariants (it stops at the first
  # broken one, and the turn engine refuses an illegal move), and the same seed replays the same games.
  add_test(NAME sim.levels COMMAND sh -c [=[
    for f in debutant confirme expert; do
      for d in debutant confirme expert; do
        run() { "$0" --games 2 --seed 11 --detectives 3 --fugitif $f --detectives-niveau $d; }
        a=$(run) || exit 1
        b=$(run) || exit 1
        test "${a##*signature }" = "${b##*signature }" || { echo "$f/$d: $a / $b"; exit 1; }
      done
    done
    "$0" --games 1 --seed 1 --fugitif champion 2>/dev/null; test $? = 2]=]
    $<TARGET_FILE:vaurel-sim>)
  # The plain Monte Carlo player on either side, against itself and the levels, under the same invariants
  # and replaying the same games from a seed; a count of play-outs it cannot take is refused.
  add_test(NAME sim.monte_carlo COMMAND sh -c [=[
    for pair in "mc:200 mc:200" "mc:300 expert" "expert mc:300" "confirme mc:50" "mc:50 debutant"; do
      f=${pair% *}
      d=${pair#* }
      for n in 5 2; do
        run() { "$0" --games 2 --seed 4 --detectives $n --fugitif $f --detectives-niveau $d; }
        a=$(run) || exit 1
        b=$(run) || exit 1
        test "${a##*signature }" = "${b##*signature }" || { echo "$pair: $a / $b"; exit 1; }
      done
    done
    for bad in mc:0 mc: mc:x mc:-3; do
      "$0" --games 1 --seed 1 --detectives-niveau $bad 2>/dev/null; test $? = 2 || { echo "$bad taken"; exit 1; }
    done]=]
    $<TARGET_FILE:vaurel-sim>)
endif()
