# shellcheck shell=bash
# The PNG header as the checks of the pictures written by the tools read it (sourced, not run).

# png_size FILE: prints "WIDTH HEIGHT" from the IHDR chunk (bytes 16 to 23); fails, printing
# nothing, when FILE does not start with the PNG signature.
png_size() {
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || return 1
  local bytes
  read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
  [ ${#bytes[@]} -eq 8 ] || return 1
  echo $(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3])) \
    $(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))
}
