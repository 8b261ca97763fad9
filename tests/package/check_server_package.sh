#!/usr/bin/env bash
# Checks the server's Debian package made by ./scripts/package: its name, lintian (neither errors nor
# warnings), the files it installs, its manual page, its systemd unit (systemd-analyze verify and its
# hardening score, where systemd-analyze is there), the options' file kept as a configuration file,
# and the unpacked program serving the unpacked page; then, as root, its maintainer scripts: installed,
# removed and purged.
# Usage: check_server_package.sh PACKAGE.deb
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL (vaurel-serveur): $*" >&2
  exit 1
}

[[ $(basename "$deb") =~ ^vaurel-serveur_[0-9.]+_amd64\.deb$ ]] || fail "unexpected package name $(basename "$deb")"
echo "server package: $(basename "$deb")"
lintian --tag-display-limit 0 -I -E --pedantic "$deb" >"$work/lintian" 2>&1 || true
grep -v -e '^running with root privileges' "$work/lintian" || true
! grep -q '^[EW]: ' "$work/lintian" || fail "lintian reports errors or warnings"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
echo "server package files:" && sed 's/^/  /' "$work/files"
for file in /usr/bin/vaurel-serveur /usr/share/man/man1/vaurel-serveur.1.gz /lib/systemd/system/vaurel-serveur.service \
  /etc/default/vaurel-serveur /usr/share/doc/vaurel-serveur/copyright /usr/share/doc/vaurel-serveur/changelog.gz \
  /usr/share/vaurel-serveur/site/index.html /usr/share/vaurel-serveur/site/vaurel.wasm; do
  grep -qx "$file" "$work/files" || fail "the package does not install $file"
done
# Nothing of the game's own package.
! grep -q -e '^/usr/games/' -e '/applications/' -e '/icons/' "$work/files" || fail "the package holds the game's files"
dpkg-deb -f "$deb" Depends | grep -q libsqlite3 || fail "the package does not depend on SQLite's library"
dpkg-deb -f "$deb" Depends | grep -q libsodium || fail "the package does not depend on libsodium"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/default/vaurel-serveur ||
  fail "/etc/default/vaurel-serveur is not a configuration file"

root=$work/root
dpkg-deb -x "$deb" "$root"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/vaurel-serveur.1.gz" 2>"$work/man.err" |
  tr -s ' ' >"$work/man.txt" || fail "man -l failed"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man reports problems with the page"; }
for text in 'vaurel-serveur - serveur de parties' '--mandataire' '/etc/default/vaurel-serveur' '127.0.0.1:8080'; do
  grep -qF -- "$text" "$work/man.txt" || fail "the manual page does not say '$text'"
done

unit=$root/lib/systemd/system/vaurel-serveur.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
# shellcheck disable=SC2016 # $OPTIONS is written as is in the unit, for systemd to expand
for word in /usr/bin/vaurel-serveur '--donnees /var/lib/vaurel-serveur' '--site /usr/share/vaurel-serveur/site' '$OPTIONS'; do
  [[ $exec_start == *"$word"* ]] || fail "the unit's ExecStart does not say '$word'"
done
for setting in DynamicUser=yes StateDirectory=vaurel-serveur NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes \
  PrivateTmp=yes PrivateDevices=yes CapabilityBoundingSet= 'RestrictAddressFamilies=AF_INET AF_INET6' \
  EnvironmentFile=-/etc/default/vaurel-serveur; do
  grep -qx -- "$setting" "$unit" || fail "the unit lacks $setting"
done
if command -v systemd-analyze >/dev/null 2>&1; then
  # The unit as installed, beside the program it names and this system's units it depends on; an
  # unknown setting only warns, so any word from verify is a failure.
  verify_root=$work/verify-root
  mkdir -p "$verify_root/lib/systemd/system"
  cp -a /lib/systemd/system/. "$verify_root/lib/systemd/system/"
  cp -a "$root/." "$verify_root/"
  systemd-analyze verify --man=no --root="$verify_root" /lib/systemd/system/vaurel-serveur.service >"$work/verify" 2>&1 ||
    { cat "$work/verify"; fail "systemd-analyze verify"; }
  [ ! -s "$work/verify" ] || { cat "$work/verify"; fail "systemd-analyze verify warns"; }
  systemd-analyze security --offline=true "$unit" 2>&1 | grep 'Overall exposure' | sed 's/^→ /server unit: /' || true
else
  echo "SKIP: no systemd-analyze; the unit was checked by its settings only"
fi

# The unpacked program serves the unpacked page on the address the unit leaves as the default.
"$root/usr/bin/vaurel-serveur" --donnees "$work/donnees" --site "$root/usr/share/vaurel-serveur/site" --port 0 \
  >"$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  grep -q 'écoute sur' "$work/server.out" && break
  sleep 0.1
done
url=$(sed -n 's/.*écoute sur \(http:[^ ]*\)$/\1/p' "$work/server.out")
[[ $url == http://127.0.0.1:* ]] || { cat "$work/server.out"; fail "the program does not listen on 127.0.0.1"; }
# HTTP/1.0 over bash's own TCP: the answer ends when the server closes.
port=${url##*:}
port=${port%/}
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /index.html HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
cat <&3 >"$work/answer"
exec 3<&-
head -1 "$work/answer" | grep -q '^HTTP/1.0 200' || { head -5 "$work/answer"; fail "the program does not serve the page"; }
sed '1,/^\r$/d' "$work/answer" | cmp -s - "$root/usr/share/vaurel-serveur/site/index.html" ||
  fail "the page served is not the packaged one"
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=

# As root, where it is not installed already: installing enables the service, removing keeps the
# options' file, purging takes it with the rooms. Without a running systemd nothing is started.
if [ "$(id -u)" -ne 0 ] || dpkg-query -W -f='${Status}' vaurel-serveur 2>/dev/null | grep -q 'install ok' ||
  [ -e /var/lib/private/vaurel-serveur ] || [ -e /var/lib/vaurel-serveur ]; then
  echo "SKIP: the server package was checked without installing it"
else
  trap 'dpkg -P vaurel-serveur >/dev/null 2>&1 || true; cleanup' EXIT
  wants=/etc/systemd/system/multi-user.target.wants/vaurel-serveur.service
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
  [ -L "$wants" ] || fail "installing did not enable the service"
  /usr/bin/vaurel-serveur --help | head -1 | grep -q '^Usage : vaurel-serveur' || fail "the installed program does not run"
  dpkg -r vaurel-serveur >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
  for file in /usr/bin/vaurel-serveur /lib/systemd/system/vaurel-serveur.service; do
    [ ! -e "$file" ] || fail "dpkg -r left $file"
  done
  [ -f /etc/default/vaurel-serveur ] || fail "removing took the options' file"
  made_private=no
  [ -d /var/lib/private ] || made_private=yes
  mkdir -p /var/lib/private/vaurel-serveur && touch /var/lib/private/vaurel-serveur/salles.sqlite
  dpkg -P vaurel-serveur >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -P"; }
  [ ! -e /etc/default/vaurel-serveur ] || fail "purging left /etc/default/vaurel-serveur"
  for file in "$wants" /var/lib/private/vaurel-serveur; do
    if [ -e "$file" ] || [ -L "$file" ]; then fail "purging left $file"; fi
  done
  [ "$made_private" = no ] || rmdir /var/lib/private
  echo "server package: installed, removed and purged"
fi
echo "server package: ok"
