# Sourced by scripts/run and scripts/test: installs the Debian packages the build, the
# tests and the game need, only those missing.
packages=(build-essential cmake pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev clang xvfb xauth xdotool x11-utils x11-apps imagemagick evilwm)

install_packages() {
  local missing=()
  local p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installation des paquets manquants : ${missing[*]}"
  local cmd="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive bash -c "$cmd"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo DEBIAN_FRONTEND=noninteractive bash -c "$cmd"
  else
    echo "Impossible d'installer les paquets sans droits d'administration. Lancez :" >&2
    echo "  sudo bash -c '$cmd'" >&2
    exit 1
  fi
}

configure_and_build() {  # folder, extra cmake arguments...
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "$@"
  fi
  cmake --build "$dir" -j "$(nproc)"
}
