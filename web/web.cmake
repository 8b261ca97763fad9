# The browser page, built with emscripten (emcmake cmake): the game's rooms and the page's platform
# compiled to WebAssembly, and a static site in site/ (index.html, vaurel.js, vaurel.wasm, the icon).
# Also a small program that times the detectives' plan in a page, for the tests (bench/, not in site/).
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# The same rooms as the desktop's; the platform is the page's, and nothing here needs libpng.
vaurel_add_rooms("" vaurel_options)
include(${CMAKE_SOURCE_DIR}/cmake/version.cmake)

# The game's blocking waits, pauses and tones run unchanged: ASYNCIFY suspends the program
# while the browser goes on. Its saved games live in a folder kept in IndexedDB (web/pre.js).
set(web_link_options
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sINVOKE_RUN=0
    -lidbfs.js
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vaurel_saved_games_in,_vaurel_warm_up"
    "-sEXPORTED_RUNTIME_METHODS=callMain,FS,stringToUTF8"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js")
add_executable(vaurel ${CMAKE_SOURCE_DIR}/src/web_main.cpp ${CMAKE_SOURCE_DIR}/src/ui/web_platform.cpp)
target_link_libraries(vaurel PRIVATE vaurel_flow vaurel_options)
target_link_options(vaurel PRIVATE ${web_link_options})
set_target_properties(vaurel PROPERTIES SUFFIX ".js" LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)

set(site ${CMAKE_BINARY_DIR}/site)
set(page_files ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
               ${CMAKE_SOURCE_DIR}/web/vaurel.svg)
add_custom_command(
  OUTPUT ${site}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${page_files} $<TARGET_FILE:vaurel>
          $<TARGET_FILE_DIR:vaurel>/vaurel.wasm ${site}
  DEPENDS vaurel ${page_files}
  COMMENT "Putting the page together in site/")
add_custom_target(site ALL DEPENDS ${site}/index.html)

# The detectives' plan timed in a page, with the game's own compile and link options.
add_executable(plan_bench ${CMAKE_SOURCE_DIR}/bench/web/plan_bench.cpp)
target_link_libraries(plan_bench PRIVATE vaurel_ai vaurel_options)
target_link_options(plan_bench PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(plan_bench PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_custom_command(
  TARGET plan_bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/plan_bench.html ${CMAKE_BINARY_DIR}/bench/)
