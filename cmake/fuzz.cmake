# libFuzzer programs, one per tests/fuzz/*.cpp, built only with clang and -DVAUREL_FUZZ=ON:
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVAUREL_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_game_record fuzz_saves_file
# The rooms they use are compiled again with coverage instrumentation and the sanitizers, apart from
# the normal libraries, so the other targets of the tree keep their flags.
option(VAUREL_FUZZ "Build the libFuzzer programs (clang only)" OFF)
if(VAUREL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_library(vaurel_fuzz_options INTERFACE)
  target_link_libraries(vaurel_fuzz_options INTERFACE vaurel_options)
  target_compile_options(vaurel_fuzz_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                       -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # The rooms again, as vaurel_<room>_fuzz: only those the fuzz programs link are built.
  vaurel_add_rooms(_fuzz vaurel_fuzz_options)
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
    target_link_libraries(${name} PRIVATE vaurel_saves_fuzz vaurel_headless_fuzz vaurel_fuzz_options)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
elseif(VAUREL_FUZZ)
  message(WARNING "VAUREL_FUZZ needs clang; the fuzz programs are not built")
endif()
