# vaurel-serveur, the game server for playing across devices, and its tests. Built with the tests, or
# alone with -DVAUREL_SERVER=ON; never by the game-only build of ./scripts/run.
#   vaurel_server      the rooms, the protocol and the store: the engine and no network (and the game's
#                      texts of the status panel, from ui/)
#   vaurel-serveur     the program: HTTP and WebSocket on Boost.Beast and Asio
option(VAUREL_SERVER "Build vaurel-serveur, the game server" OFF)
if(VAUREL_SERVER_PACKAGE)
  set(VAUREL_SERVER ON)
endif()

# The server's library over the rooms of the given suffix, with the given options.
function(vaurel_add_server_library lib suffix options)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/*.cpp)
  add_library(${lib} STATIC ${sources})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  # Boost's headers only: Boost.JSON is compiled in server/json.cpp, Beast and Asio need no library.
  target_compile_definitions(${lib} PUBLIC BOOST_ALL_NO_LIB)
  target_link_libraries(${lib} PUBLIC vaurel_protocol${suffix} vaurel_engine${suffix} vaurel_ui${suffix} Boost::headers PkgConfig::SODIUM
                                      PkgConfig::SQLITE3 PkgConfig::PQ Threads::Threads PRIVATE ${options})
endfunction()

if(VAUREL_TESTS OR VAUREL_SERVER)
  find_package(Boost 1.81 REQUIRED)
  find_package(Threads REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
  pkg_check_modules(PQ REQUIRED IMPORTED_TARGET libpq)

  vaurel_add_server_library(vaurel_server "" vaurel_options)
  file(GLOB server_net_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/net/*.cpp)
  add_executable(vaurel-serveur ${server_net_sources})
  target_link_libraries(vaurel-serveur PRIVATE vaurel_server vaurel_options)

  if(VAUREL_TESTS)
    file(GLOB server_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/server/*.cpp)
    # The command line's pure parts are tested as functions; the program's own checks are below.
    add_executable(vaurel_server_tests ${server_test_sources} ${CMAKE_SOURCE_DIR}/server/net/options.cpp)
    target_include_directories(vaurel_server_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(vaurel_server_tests PRIVATE vaurel_server GTest::gtest_main vaurel_options)
    target_compile_definitions(vaurel_server_tests PRIVATE VAUREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                           VAUREL_SERVER_BINARY="$<TARGET_FILE:vaurel-serveur>"
                                                           VAUREL_BUILD_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(vaurel_server_tests vaurel-serveur)
    gtest_discover_tests(vaurel_server_tests TEST_PREFIX server. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

    # The load program (a benchmark, run by hand): bench/charge/main.cpp.
    add_executable(vaurel-charge ${CMAKE_SOURCE_DIR}/bench/charge/main.cpp)
    target_include_directories(vaurel-charge PRIVATE ${CMAKE_SOURCE_DIR}/tests/server ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(vaurel-charge PRIVATE vaurel_server vaurel_options)
    target_compile_definitions(vaurel-charge PRIVATE VAUREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(vaurel-charge vaurel-serveur)

    # The server's benchmarks (run by hand): bench/server/.
    file(GLOB server_bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/server/*.cpp)
    add_executable(vaurel_server_bench ${server_bench_sources})
    target_include_directories(vaurel_server_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/server ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(vaurel_server_bench PRIVATE vaurel_server benchmark::benchmark vaurel_options)
  endif()
endif()

# libFuzzer program for the hub: messages from several connections to one room (after cmake/fuzz.cmake):
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVAUREL_FUZZ=ON -DVAUREL_SERVER=ON
#   cmake --build build-fuzz --target fuzz_hub && build-fuzz/fuzz_hub -max_total_time=60
if(TARGET vaurel_fuzz_options AND VAUREL_SERVER)
  vaurel_add_server_library(vaurel_server_fuzz _fuzz vaurel_fuzz_options)
  add_executable(fuzz_hub ${CMAKE_SOURCE_DIR}/tests/server/hub_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/server/fuzz/fuzz_hub.cpp)
  target_include_directories(fuzz_hub PRIVATE ${CMAKE_SOURCE_DIR}/tests/server)
  target_link_libraries(fuzz_hub PRIVATE vaurel_server_fuzz vaurel_fuzz_options)
  target_link_options(fuzz_hub PRIVATE -fsanitize=fuzzer,address,undefined)
endif()

# The program's own checks: its help in French, and a wrong command line refused with its usage.
if(VAUREL_TESTS)
  add_test(NAME server.help COMMAND vaurel-serveur --help)
  set_tests_properties(server.help PROPERTIES PASS_REGULAR_EXPRESSION "^Usage : vaurel-serveur --donnees DOSSIER")
  add_test(NAME server.bad_option COMMAND sh -c
    "out=$($0 --port 99999 2>&1); test $? = 2 && echo \"$out\" | head -1 | grep -qx 'vaurel-serveur : port invalide'"
    $<TARGET_FILE:vaurel-serveur>)
  add_test(NAME server.no_data_folder COMMAND sh -c
    "out=$($0 2>&1); test $? = 2 && echo \"$out\" | head -1 | grep -qx 'vaurel-serveur : indiquez le dossier des données avec --donnees'"
    $<TARGET_FILE:vaurel-serveur>)
endif()
