# The Debian package of the game, made by ./scripts/package (CPack's DEB generator):
# vaurel_<version>_amd64.deb, installing under /usr what cmake/install.cmake lists.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaurel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Les développeurs du vaurel <vaurel@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the libraries the executable really links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Stripping keeps the compiler's notes, which a package does not need either.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                            \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${vaurel_games_dir}/vaurel)
  endif()")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "pursuit board game in a city of 199 stations (French)
Le vaurel is a French-language pursuit game for a shared computer screen.
The fugitive travels in secret by underground, bus and taxi; up to five
detectives move in the open and try to land on his station. He shows
himself only after his 3rd, 8th, 13th, 18th and 24th moves and wins when
he makes 24 moves without being found.

Every role is played by a person at the screen or by the computer; games
in progress can be saved in nine slots.")
include(CPack)
