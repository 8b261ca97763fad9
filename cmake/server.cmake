# vaurel-serveur, the game server for playing across devices, and its tests. Built with the tests, or
# alone with -DVAUREL_SERVER=ON; never by the game-only build of ./scripts/run.
#   vaurel_server      the rooms, the protocol and the store: the engine and no network
#   vaurel-serveur     the program: HTTP and WebSocket on Boost.Beast and Asio
option(VAUREL_SERVER "Build vaurel-serveur, the game server" OFF)
if(VAUREL_TESTS OR VAUREL_SERVER)
  find_package(Boost 1.81 REQUIRED)
  find_package(Threads REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)

  file(GLOB server_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/*.cpp)
  add_library(vaurel_server STATIC ${server_sources})
  target_include_directories(vaurel_server PUBLIC ${CMAKE_SOURCE_DIR})
  # Boost's headers only: Boost.JSON is compiled in server/json.cpp, Beast and Asio need no library.
  target_compile_definitions(vaurel_server PUBLIC BOOST_ALL_NO_LIB)
  target_link_libraries(vaurel_server PUBLIC vaurel_core Boost::headers PkgConfig::SODIUM PkgConfig::SQLITE3
                                             Threads::Threads)

  file(GLOB server_net_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/net/*.cpp)
  if(server_net_sources)
    add_executable(vaurel-serveur ${server_net_sources})
    target_link_libraries(vaurel-serveur PRIVATE vaurel_server)
  endif()

  if(VAUREL_TESTS)
    file(GLOB server_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/server/*.cpp)
    add_executable(vaurel_server_tests ${server_test_sources})
    target_include_directories(vaurel_server_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(vaurel_server_tests PRIVATE vaurel_server GTest::gtest_main)
    target_compile_definitions(vaurel_server_tests PRIVATE VAUREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                           VAUREL_SERVER_BINARY="$<TARGET_FILE:vaurel-serveur>")
    add_dependencies(vaurel_server_tests vaurel-serveur)
    gtest_discover_tests(vaurel_server_tests TEST_PREFIX server. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  endif()
endif()

# libFuzzer program for the hub: messages from several connections to one room (see cmake/fuzz.cmake):
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVAUREL_FUZZ=ON -DVAUREL_SERVER=ON
#   cmake --build build-fuzz --target fuzz_hub && build-fuzz/fuzz_hub -max_total_time=60
if(VAUREL_FUZZ AND VAUREL_SERVER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  file(GLOB fuzz_hub_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/model/*.cpp ${CMAKE_SOURCE_DIR}/src/ai/*.cpp
       ${CMAKE_SOURCE_DIR}/src/engine/*.cpp ${CMAKE_SOURCE_DIR}/server/*.cpp)
  list(APPEND fuzz_hub_sources ${CMAKE_SOURCE_DIR}/src/ui/status_panel.cpp ${CMAKE_SOURCE_DIR}/src/ui/latin1.cpp
       ${CMAKE_SOURCE_DIR}/src/ui/textes.cpp ${CMAKE_SOURCE_DIR}/src/ui/surface.cpp
       ${CMAKE_SOURCE_DIR}/src/ui/font_8x13.cpp ${CMAKE_SOURCE_DIR}/src/ui/graphics2.cpp
       ${CMAKE_SOURCE_DIR}/tests/server/hub_fuzz.cpp ${CMAKE_SOURCE_DIR}/tests/server/fuzz/fuzz_hub.cpp)
  add_executable(fuzz_hub ${fuzz_hub_sources})
  target_include_directories(fuzz_hub PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/server)
  target_compile_definitions(fuzz_hub PRIVATE BOOST_ALL_NO_LIB)
  target_compile_options(fuzz_hub PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
                                          -fno-omit-frame-pointer)
  target_link_options(fuzz_hub PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_hub PRIVATE Boost::headers PkgConfig::SODIUM PkgConfig::SQLITE3 Threads::Threads)
endif()

# The load program (a benchmark, run by hand): bench/charge/main.cpp.
if(VAUREL_TESTS AND TARGET vaurel-serveur)
  add_executable(vaurel-charge ${CMAKE_SOURCE_DIR}/bench/charge/main.cpp)
  target_include_directories(vaurel-charge PRIVATE ${CMAKE_SOURCE_DIR}/tests/server ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(vaurel-charge PRIVATE vaurel_server)
  add_dependencies(vaurel-charge vaurel-serveur)
endif()
