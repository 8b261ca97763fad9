# vaurel-shots must run and write every PNG it promises, at the right size.
if(TARGET vaurel-shots)
  add_test(NAME shots.sizes
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/shots/check_shots.sh $<TARGET_FILE:vaurel-shots>
                   ${CMAKE_SOURCE_DIR}/tests/shots/expected_sizes.txt)
  set_tests_properties(shots.sizes PROPERTIES TIMEOUT 300)
endif()
