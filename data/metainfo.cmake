# The game's AppStream metainfo, written from org.example.vaurel.metainfo.xml.in. Software centres
# take screenshots only from a web address: URL is the address of the folder where the pictures of
# docs/images/ are published; when it is empty no screenshot is listed.
#   include(data/metainfo.cmake) then vaurel_write_metainfo(OUTPUT URL), or as a script:
#   cmake -DOUTPUT=file -DURL=https://.../images/ -P data/metainfo.cmake
set(vaurel_metainfo_template ${CMAKE_CURRENT_LIST_DIR}/org.example.vaurel.metainfo.xml.in)

function(vaurel_write_metainfo output url)
  set(VAUREL_SCREENSHOTS "")
  if(url)
    if(NOT url MATCHES "^https?://[^ <>&\"]+$")
      message(FATAL_ERROR "The screenshots' address must be an http(s) address: ${url}")
    endif()
    if(NOT url MATCHES "/$")
      string(APPEND url "/")
    endif()
    set(shots
        "menu_saves_and_game.png|Le menu principal, une partie en cours et des parties sauvegardées"
        "game_screen.png|Une partie en cours : au tour du détective rouge"
        "configuration.png|La configuration d'une partie")
    set(kind " type=\"default\"")
    string(APPEND VAUREL_SCREENSHOTS "  <screenshots>\n")
    foreach(shot ${shots})
      string(REPLACE "|" ";" parts "${shot}")
      list(GET parts 0 file)
      list(GET parts 1 caption)
      string(APPEND VAUREL_SCREENSHOTS "    <screenshot${kind}>\n"
                                       "      <caption>${caption}</caption>\n"
                                       "      <image type=\"source\" width=\"1000\" height=\"603\">${url}${file}</image>\n"
                                       "    </screenshot>\n")
      set(kind "")
    endforeach()
    string(APPEND VAUREL_SCREENSHOTS "  </screenshots>\n")
  endif()
  configure_file(${vaurel_metainfo_template} ${output} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  vaurel_write_metainfo("${OUTPUT}" "${URL}")
endif()
