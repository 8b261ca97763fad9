# The compile and link options of every target of the game, one interface target that each links
# instead of options set for the whole folder: the warnings, the sanitizers when asked for, and in
# the browser the exceptions its dialogs need (they catch the file errors; the default aborts).
option(VAUREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
add_library(vaurel_options INTERFACE)
target_compile_options(vaurel_options INTERFACE -Wall -Wextra -Wpedantic)
if(EMSCRIPTEN)
  target_compile_options(vaurel_options INTERFACE -fexceptions)
  target_link_options(vaurel_options INTERFACE -fexceptions)
elseif(VAUREL_SANITIZE)
  target_compile_options(vaurel_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                  -fno-omit-frame-pointer)
  target_link_options(vaurel_options INTERFACE -fsanitize=address,undefined)
endif()
