# Installing the game where Debian's desktops look for it: the executable among the games, a
# desktop entry, the icon drawn by our own code at the usual sizes, the French manual page, the
# AppStream description for software centres, and the copyright and changelog of the package.
set(vaurel_games_dir games CACHE STRING "Where the executable goes, below the prefix")
set(vaurel_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vaurel)

# The icons are drawn by vaurel-icon, a tool, which needs libpng as the tests do; the game does not.
set(vaurel_icon_sizes 48 64 128 256)
set(vaurel_icons)
if(TARGET vaurel-icon)
  foreach(size ${vaurel_icon_sizes})
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/vaurel.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND vaurel-icon ${icon} ${size}
      DEPENDS vaurel-icon
      COMMENT "Drawing the game's icon, ${size} pixels"
      VERBATIM)
    list(APPEND vaurel_icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  install(CODE "message(FATAL_ERROR \"Installing draws the game's icons, which needs libpng (libpng-dev)\")")
endif()

# Manual pages and changelogs are installed compressed, without a time stamp in the gzip header
# so that two builds of the same sources give the same package.
set(vaurel_manpage ${CMAKE_BINARY_DIR}/vaurel.6.gz)
set(vaurel_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
foreach(pair "data/vaurel.6|${vaurel_manpage}" "data/changelog|${vaurel_changelog}")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/${source} ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endforeach()

# Everything installing needs beyond the game; the game itself is built alone by ./scripts/run.
add_custom_target(vaurel_install_files ALL DEPENDS ${vaurel_icons} ${vaurel_manpage} ${vaurel_changelog})

install(TARGETS vaurel RUNTIME DESTINATION ${vaurel_games_dir})
install(FILES ${CMAKE_SOURCE_DIR}/data/vaurel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(VAUREL_SCREENSHOTS_URL "" CACHE STRING
    "Web address of the folder where docs/images is published, for the screenshots software centres show")
include(${CMAKE_SOURCE_DIR}/data/metainfo.cmake)
vaurel_write_metainfo(${CMAKE_BINARY_DIR}/org.example.vaurel.metainfo.xml "${VAUREL_SCREENSHOTS_URL}")
install(FILES ${CMAKE_BINARY_DIR}/org.example.vaurel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${vaurel_manpage} DESTINATION ${CMAKE_INSTALL_DATADIR}/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${vaurel_changelog} DESTINATION ${vaurel_doc_dir})

if(VAUREL_TESTS)
  add_test(NAME install COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_BINARY_DIR})
endif()
