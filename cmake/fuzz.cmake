# libFuzzer programs, one per tests/fuzz/*.cpp, built only with clang and -DVAUREL_FUZZ=ON:
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVAUREL_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_game_record fuzz_saves_file
# The core is compiled again with coverage instrumentation and the sanitizers, apart from the
# normal library, so the other targets of the tree keep their flags.
option(VAUREL_FUZZ "Build the libFuzzer programs (clang only)" OFF)
if(VAUREL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # Only what the fuzz programs use: clang 14 crashes on some of the game's other sources
  # (a `_l1` literal directly initialising a declared std::string).
  file(GLOB fuzz_core_sources CONFIGURE_DEPENDS src/model/*.cpp
       src/saves/game_record.cpp src/saves/saves_file.cpp src/saves/saves_text.cpp src/saves/dialogs.cpp
       src/ui/surface.cpp src/ui/font_8x13.cpp src/ui/textes.cpp src/ui/graphics2.cpp src/ui/headless_platform.cpp
       src/ui/latin1.cpp src/ui/png_export.cpp)
  add_library(vaurel_core_fuzz STATIC ${fuzz_core_sources})
  target_include_directories(vaurel_core_fuzz PUBLIC src)
  target_compile_options(vaurel_core_fuzz PUBLIC ${fuzz_flags})
  target_link_libraries(vaurel_core_fuzz PUBLIC PNG::PNG)
  # Filling and scanning the 1000 x 603 framebuffer pixel by pixel teaches the fuzzer nothing and,
  # traced comparison by comparison, took three quarters of its time: the raster code keeps the
  # sanitizers but no coverage.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/ui/surface.cpp PROPERTIES COMPILE_OPTIONS
                              -fno-sanitize=fuzzer-no-link)

  # Each program runs a check it shares with the randomized test of vaurel_tests.
  file(GLOB fuzz_programs CONFIGURE_DEPENDS tests/fuzz/*.cpp)
  foreach(src ${fuzz_programs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} ${CMAKE_SOURCE_DIR}/tests/saves/fuzz_bodies.cpp)
    target_include_directories(${name} PRIVATE tests/saves)
    target_link_libraries(${name} PRIVATE vaurel_core_fuzz)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
elseif(VAUREL_FUZZ)
  message(WARNING "VAUREL_FUZZ needs clang; the fuzz programs are not built")
endif()
