# The browser page, built with emscripten (emcmake cmake): the game's rooms and the page's platform
# compiled to WebAssembly, and a static site in site/ (index.html, vaurel.js, vaurel.wasm, the icons,
# the manifest and the service worker that lets it be played offline).
# Also a small program that times the detectives' plan in a page, for the tests (bench/, not in site/).
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")

# The same rooms as the desktop's; the platform is the page's, and nothing here needs libpng.
vaurel_add_rooms("" vaurel_options)
include(${CMAKE_SOURCE_DIR}/cmake/version.cmake)

# The game's blocking waits, pauses and tones run unchanged: ASYNCIFY suspends the program
# while the browser goes on. Its saved games live in a folder kept in IndexedDB (web/pre.js).
# emscripten's small allocator keeps the download small; the computer players think as fast with it.
set(web_link_options
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sINVOKE_RUN=0
    -sMALLOC=emmalloc
    -lidbfs.js
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vaurel_saved_games_in,_vaurel_warm_up"
    "-sEXPORTED_RUNTIME_METHODS=callMain,FS,stringToUTF8"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/plateforme.js"
    "-sASYNCIFY_IMPORTS=page_wait_input,page_show,page_tone,page_wait_message,page_take_files,page_store_files")
add_executable(vaurel ${CMAKE_SOURCE_DIR}/src/web_main.cpp ${CMAKE_SOURCE_DIR}/src/ui/web_platform.cpp)
target_link_libraries(vaurel PRIVATE vaurel_flow vaurel_options)
target_link_options(vaurel PRIVATE ${web_link_options})
set_target_properties(vaurel PROPERTIES SUFFIX ".js"
                                        LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/plateforme.js")

# The game played across devices, a second program of the same sources: the single-screen page
# stays within its size, and the page loads this one only to join a room (web/salon.js).
# It keeps no saved games: no folder in the browser's storage.
set(plusieurs_link_options ${web_link_options})
list(FILTER plusieurs_link_options EXCLUDE REGEX "EXPORTED_|idbfs|pre-js")
list(APPEND plusieurs_link_options "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vaurel_warm_up"
            "-sEXPORTED_RUNTIME_METHODS=callMain")
add_executable(vaurel-plusieurs ${CMAKE_SOURCE_DIR}/src/web_plusieurs_main.cpp
                                ${CMAKE_SOURCE_DIR}/src/ui/web_platform.cpp)
target_link_libraries(vaurel-plusieurs PRIVATE vaurel_flow vaurel_options)
target_link_options(vaurel-plusieurs PRIVATE ${plusieurs_link_options})
set_target_properties(vaurel-plusieurs PROPERTIES SUFFIX ".js" LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/plateforme.js)

# The page's PNG icons, drawn by the game's own icon code: icon_pixels runs in node and
# web/png.mjs writes the PNG files. The manifest names them.
add_executable(icon_pixels ${CMAKE_SOURCE_DIR}/web/icon_pixels.cpp ${CMAKE_SOURCE_DIR}/tools/vaurel-icon/icon.cpp)
target_include_directories(icon_pixels PRIVATE ${CMAKE_SOURCE_DIR}/tools/vaurel-icon)
target_link_options(icon_pixels PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
                    -sALLOW_MEMORY_GROWTH=1)
set_target_properties(icon_pixels PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/icons)
find_program(VAUREL_NODE NAMES nodejs node REQUIRED)
set(icons)
foreach(icon "192;plain;vaurel-192" "512;plain;vaurel-512" "512;maskable;vaurel-masquable")
  list(GET icon 0 size)
  list(GET icon 1 kind)
  list(GET icon 2 name)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/icons/${name}.png
    COMMAND ${VAUREL_NODE} $<TARGET_FILE:icon_pixels> ${size} ${kind} ${name}.rgb
    COMMAND ${VAUREL_NODE} ${CMAKE_SOURCE_DIR}/web/png.mjs ${name}.rgb ${size} ${name}.png
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/icons
    DEPENDS icon_pixels ${CMAKE_SOURCE_DIR}/web/png.mjs
    COMMENT "Drawing the page's icon ${name}.png")
  list(APPEND icons ${CMAKE_BINARY_DIR}/icons/${name}.png)
endforeach()

# The site: the page, the program, the icons and the manifest, then the service worker that keeps
# them all for offline play.
set(site ${CMAKE_BINARY_DIR}/site)
# The invitations' QR codes come from npm's qrcode-generator, pinned in web/package.json
# (scripts/web installs it).
set(qr_library ${CMAKE_SOURCE_DIR}/web/node_modules/qrcode-generator/dist/qrcode.js)
if(NOT EXISTS ${qr_library})
  message(FATAL_ERROR "${qr_library} is missing: run npm ci --prefix web (scripts/web does)")
endif()
set(page_files ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/petit-ecran.js
               ${CMAKE_SOURCE_DIR}/web/salon.js
               ${qr_library} ${CMAKE_SOURCE_DIR}/web/vaurel.svg ${CMAKE_SOURCE_DIR}/web/vaurel.webmanifest)
# Kept by the service worker for offline play: not what only a game across devices uses, which
# needs the network anyway (the QR codes, the second program).
set(site_files index.html page.js petit-ecran.js salon.js vaurel.svg vaurel.webmanifest vaurel.js vaurel.wasm vaurel-192.png
               vaurel-512.png vaurel-masquable.png)
string(REPLACE ";" "," site_files "${site_files}")
add_custom_command(
  OUTPUT ${site}/index.html ${site}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${page_files} $<TARGET_FILE:vaurel>
          $<TARGET_FILE_DIR:vaurel>/vaurel.wasm $<TARGET_FILE:vaurel-plusieurs>
          $<TARGET_FILE_DIR:vaurel>/vaurel-plusieurs.wasm ${icons} ${site}
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js
          -DFILES=${site_files} -P ${CMAKE_SOURCE_DIR}/web/site.cmake
  DEPENDS vaurel vaurel-plusieurs ${page_files} ${icons} ${CMAKE_SOURCE_DIR}/web/service-worker.js
          ${CMAKE_SOURCE_DIR}/web/site.cmake
  COMMENT "Putting the page together in site/")
add_custom_target(site ALL DEPENDS ${site}/index.html)

# The detectives' plan timed in a page, with the game's own compile and link options.
add_executable(plan_bench ${CMAKE_SOURCE_DIR}/bench/web/plan_bench.cpp)
target_link_libraries(plan_bench PRIVATE vaurel_engine vaurel_options)
target_link_options(plan_bench PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(plan_bench PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_custom_command(
  TARGET plan_bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/plan_bench.html ${CMAKE_BINARY_DIR}/bench/)

# The simulator compiled to WebAssembly and run by node, for the tests: the same seed must play the same
# games at every level in the browser as on the desktop (tools/, not in site/).
add_executable(vaurel_sim_node ${CMAKE_SOURCE_DIR}/tools/vaurel-sim/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/vaurel-sim/monte_carlo.cpp)
target_link_libraries(vaurel_sim_node PRIVATE vaurel_flow vaurel_options)
target_link_options(vaurel_sim_node PRIVATE -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1
                    -sEXIT_RUNTIME=1)
set_target_properties(vaurel_sim_node PROPERTIES OUTPUT_NAME vaurel-sim SUFFIX ".js"
                                                 RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
