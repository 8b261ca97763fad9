# Sourced by scripts/run, scripts/test and scripts/package: installs the Debian packages they need,
# only those missing, and configures and builds a build folder.

# What building and running the game needs, and nothing more.
game_packages=(build-essential cmake pkg-config libsdl2-dev)
# What the tests, the benchmarks and the package check add.
test_packages=(libpng-dev libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth xdotool x11-utils
  x11-apps imagemagick evilwm file lintian desktop-file-utils appstream man-db)
# What the game server (vaurel-serveur) adds; the tests build it too.
server_packages=(libboost1.81-dev libsodium-dev libsqlite3-dev libpq-dev)
# What several server instances add: the store they share and the proxy in front (./scripts/serve
# --instances N, and the tests that start their own).
cluster_packages=(postgresql-15 haproxy)
# What making the package adds: libpng for the tool that draws the icons (the game needs none), and
# file, with which CPack finds the libraries to depend on (dpkg-shlibdeps).
package_packages=(libpng-dev file)

install_packages() {  # packages...
  local missing=()
  local p
  for p in "$@"; do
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

# Configures the folder with the options given, every time, since scripts/run and scripts/test
# share build/ with different options, then builds the targets given (all when none).
configure_and_build() {  # folder, cmake options... [-- targets...]
  local dir=$1
  shift
  local options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake -S . -B "$dir" "${options[@]}"
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}

# How ./scripts/run configures and builds: the game alone, without tests, benchmarks or tools
# (tests/setup/check_game_build.sh checks what that builds).
game_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAUREL_TESTS=OFF)
game_target=vaurel
build_game() {  # folder
  configure_and_build "$1" "${game_options[@]}" -- "$game_target"
}
