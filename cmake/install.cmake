# Installing the game: the executable, a desktop entry and an icon drawn by our own code, at the
# places desktops look for them, so that the game appears in their menus.
set(vaurel_icon ${CMAKE_BINARY_DIR}/vaurel.png)
add_custom_command(
  OUTPUT ${vaurel_icon}
  COMMAND vaurel-icon ${vaurel_icon} 128
  DEPENDS vaurel-icon
  COMMENT "Drawing the game's icon"
  VERBATIM)
add_custom_target(vaurel_icon ALL DEPENDS ${vaurel_icon})

install(TARGETS vaurel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/vaurel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vaurel_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

add_test(NAME install COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_BINARY_DIR})
