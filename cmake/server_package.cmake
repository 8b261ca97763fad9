# The server's Debian package, made by ./scripts/package in a build folder of its own (the game's
# package comes from cmake/package.cmake in another): vaurel-serveur_<version>_amd64.deb, with the
# program, its manual page, the page's site (VAUREL_SITE_DIR, built by ./scripts/web), a systemd unit
# started on 127.0.0.1:8080 and its options in /etc/default/vaurel-serveur.
set(VAUREL_SITE_DIR "" CACHE PATH "The page's site to install (build-web/site)")
if(NOT EXISTS "${VAUREL_SITE_DIR}/index.html")
  message(FATAL_ERROR "VAUREL_SITE_DIR must name the page's built site (./scripts/web --build-only makes build-web/site)")
endif()
set(server_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vaurel-serveur)

# Compressed without a time stamp, as the game's, so that two builds give the same package.
set(server_manpage ${CMAKE_BINARY_DIR}/vaurel-serveur.1.gz)
set(server_changelog ${CMAKE_BINARY_DIR}/serveur/changelog.gz)
foreach(pair "data/serveur/vaurel-serveur.1|${server_manpage}" "data/serveur/changelog|${server_changelog}")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "mkdir -p \"$(dirname \"$1\")\" && gzip -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/${source}
            ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endforeach()
add_custom_target(vaurel_server_install_files ALL DEPENDS ${server_manpage} ${server_changelog})

install(TARGETS vaurel-serveur RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                            \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vaurel-serveur)
  endif()")
install(FILES ${server_manpage} DESTINATION ${CMAKE_INSTALL_DATADIR}/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${server_changelog} DESTINATION ${server_doc_dir})
install(DIRECTORY ${VAUREL_SITE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vaurel-serveur/site
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Debian 12 keeps the units of its packages in /lib/systemd/system.
install(FILES ${CMAKE_SOURCE_DIR}/data/serveur/vaurel-serveur.service DESTINATION /lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/data/serveur/default DESTINATION /etc/default RENAME vaurel-serveur)

# The maintainer scripts enable and start the service as Debian's helpers do; the options' file is a
# configuration file that upgrades keep.
set(server_control)
foreach(name postinst prerm postrm conffiles)
  configure_file(${CMAKE_SOURCE_DIR}/data/serveur/${name} ${CMAKE_BINARY_DIR}/serveur/control/${name} COPYONLY)
  list(APPEND server_control ${CMAKE_BINARY_DIR}/serveur/control/${name})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaurel-serveur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Les développeurs du vaurel <vaurel@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A server, not a game: lintian keeps the games section for packages with a game in them.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${server_control})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "server for playing Le vaurel across devices (French)
Le vaurel is a French-language pursuit game: a hidden fugitive and up to
five detectives in a city of 199 stations. This server lets each player
use his own device: the fugitive on his phone, the detectives on a shared
screen or on theirs, each seeing only what he may know.

It serves the game's page and its rooms over WebSocket, keeps every move
in an SQLite database, and runs as a hardened systemd service listening
on 127.0.0.1:8080, to be placed behind a reverse proxy with TLS.")
include(CPack)
