# The game's rooms, one static library each, the same sources for the desktop, the browser and the
# fuzz programs. Each room links only the rooms below it that it may include, and its sources see
# only their include roots, so that an include running upward (a "ui/" header in model/) fails the
# build. A room with no sources yet makes no library.
#
# Each line: a room, then the rooms it may use.
set(vaurel_room_graph
    "model"
    "ai model"
    "engine ai model"
    "protocol engine ai model"
    "ui model"
    "saves ui model"
    "sound ui model"
    "flow protocol engine saves sound ai ui model")
# Not in the rooms' libraries: the platforms, which each program's entry picks, and what only the
# tests, the tools and the benchmarks use (so that the player's game needs no libpng).
set(vaurel_platform_sources ui/sdl_platform.cpp ui/web_platform.cpp)
set(vaurel_headless_sources ui/headless_platform.cpp ui/png_export.cpp)

# A room's include root: a folder of the build holding one link, named after the room, to its
# sources. "model/board.h" is found by the rooms whose libraries carry that root, by no other.
function(vaurel_include_root room out)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${room})
  if(NOT IS_SYMLINK ${root}/${room})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${room} ${root}/${room} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(vaurel_sources_of out)
  set(sources)
  foreach(f ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/src/${f})
      list(APPEND sources ${CMAKE_SOURCE_DIR}/src/${f})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The rooms' libraries vaurel_<room><suffix>, compiled with the options of the interface target
# given. Where libpng was found, also vaurel_headless<suffix> (the headless platform and the PNG
# export) and vaurel_testing<suffix> (everything a test, a tool or a benchmark may use).
function(vaurel_add_rooms suffix options)
  set(left_out ${vaurel_platform_sources} ${vaurel_headless_sources})
  list(TRANSFORM left_out PREPEND ${CMAKE_SOURCE_DIR}/src/)
  foreach(line ${vaurel_room_graph})
    string(REPLACE " " ";" below ${line})
    list(POP_FRONT below room)
    set(lib vaurel_${room}${suffix})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${room}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${room}/*.h)
    if(sources)
      list(REMOVE_ITEM sources ${left_out})
    endif()
    set(links)
    foreach(other ${below})
      if(TARGET vaurel_${other}${suffix})
        list(APPEND links vaurel_${other}${suffix})
      endif()
    endforeach()
    if(sources OR headers)
      vaurel_include_root(${room} root)
    endif()
    if(sources)
      add_library(${lib} STATIC ${sources})
      target_include_directories(${lib} PUBLIC ${root})
      target_link_libraries(${lib} PUBLIC ${links} PRIVATE ${options})
    elseif(headers)
      add_library(${lib} INTERFACE)
      target_include_directories(${lib} INTERFACE ${root})
      target_link_libraries(${lib} INTERFACE ${links})
    endif()
  endforeach()

  if(TARGET PNG::PNG)
    vaurel_sources_of(sources ${vaurel_headless_sources})
    add_library(vaurel_headless${suffix} STATIC ${sources})
    target_link_libraries(vaurel_headless${suffix} PUBLIC vaurel_ui${suffix} PRIVATE PNG::PNG ${options})
    add_library(vaurel_testing${suffix} INTERFACE)
    target_link_libraries(vaurel_testing${suffix} INTERFACE vaurel_flow${suffix} vaurel_headless${suffix})
  endif()
endfunction()
