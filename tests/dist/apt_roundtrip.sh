#!/usr/bin/env bash
# Installs the built packages, pegloft and pegloft-server, with apt-get, runs
# what they installed, removes them and checks that nothing of them is left,
# as the README promises. Needs root; exits 77 (skipped) otherwise, or when a
# pegloft package is already here.
# Usage: apt_roundtrip.sh PACKAGE_DIR VERSION RECORD APP_ID
set -euo pipefail
out="$(realpath "$1")" version="$2" record="$3" id="$4"
arch="$(dpkg --print-architecture)"
packages=(pegloft pegloft-server)
debs=("$out/pegloft_${version}_${arch}.deb" "$out/pegloft-server_${version}_${arch}.deb")
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "SKIP: installing a package needs root and apt-get"
  exit 77
fi
# One round at a time on a machine where several builds run these tests.
exec 9>/var/lock/pegloft-package-test.lock
flock -w 900 9
# Empty or "... not-installed" when dpkg has no trace of the package.
package_status() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true; }
for package in "${packages[@]}"; do
  case "$(package_status "$package")" in
    "" | *not-installed) ;;
    *)
      echo "SKIP: $package is on this machine ($(package_status "$package")); leaving it alone"
      exit 77
      ;;
  esac
done

apt=(apt-get -y -q -o DPkg::Lock::Timeout=600 --no-install-recommends)
scratch="$(mktemp -d)"
installed=0
cleanup() {
  [ $installed -eq 1 ] && DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge "${packages[@]}" >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

echo "== apt-get install ${debs[*]}"
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "${debs[@]}" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; echo "FAIL: apt-get install" >&2; exit 1; }
installed=1
dpkg -L "${packages[@]}" | sort -u >"$scratch/files"

[ "$(command -v pegloft)" = /usr/bin/pegloft ] || fail "pegloft is not /usr/bin/pegloft on PATH"
out="$(pegloft --version)"
echo "pegloft --version: $out"
[ "$out" = "Pegloft $version" ] || fail "pegloft --version says '$out'"
out="$(pegloft-proof check "$record")" || fail "pegloft-proof check exited $?"
echo "pegloft-proof check: $out"
[[ "$out" == "valid moves="* ]] || fail "pegloft-proof check says '$out'"
pegloft-arena --games 2 >/dev/null || fail "pegloft-arena --games 2 failed"
pegloft-analyse 5H 5S JD 6C 7C 8C >/dev/null || fail "pegloft-analyse failed"
[ -f "/usr/share/applications/$id.desktop" ] || fail "no menu entry"
[ -f "/usr/share/icons/hicolor/48x48/apps/$id.png" ] || fail "no icon"
# Slim images tell dpkg to drop manual pages; elsewhere man must find ours.
if grep -qs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
  echo "dpkg leaves out manual pages on this machine; not looking for pegloft(6)"
else
  [ "$(man -w pegloft)" = /usr/share/man/man6/pegloft.6.gz ] || fail "man does not find pegloft(6)"
  [ "$(man -w pegloft-server)" = /usr/share/man/man8/pegloft-server.8.gz ] ||
    fail "man does not find pegloft-server(8)"
fi
out="$(pegloft-server --version)"
[ "$out" = "pegloft-server $version" ] || fail "pegloft-server --version says '$out'"
unit=/usr/lib/systemd/system/pegloft-server.service
[ -f "$unit" ] || fail "no $unit"
# Enabled by the operator (systemctl works on the files without a running
# systemd too); removing the package must not leave the link behind.
wants=/etc/systemd/system/multi-user.target.wants/pegloft-server.service
if command -v systemctl >/dev/null; then
  systemctl --quiet enable pegloft-server.service 2>/dev/null || fail "systemctl enable pegloft-server"
  [ -L "$wants" ] || fail "systemctl enable made no $wants"
fi
# The game starts with the installed libraries and keeps running until told to stop.
rc=0
XDG_CONFIG_HOME="$scratch" QT_QPA_PLATFORM=offscreen timeout 3 pegloft >"$scratch/game.log" 2>&1 || rc=$?
[ $rc -eq 124 ] || { cat "$scratch/game.log" >&2; fail "the installed game stopped by itself (status $rc)"; }

# Remove, not purge: with no configuration files, that alone must leave no trace.
echo "== apt-get remove ${packages[*]}"
DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove "${packages[@]}" >"$scratch/remove.log" 2>&1 ||
  { cat "$scratch/remove.log" >&2; fail "apt-get remove"; }
installed=0
for package in "${packages[@]}"; do
  case "$(package_status "$package")" in
    "" | *not-installed) ;;
    *) fail "dpkg still lists $package: $(package_status "$package")" ;;
  esac
done
[ -e "$wants" ] || [ -L "$wants" ] && fail "left behind: $wants"
while read -r path; do
  [ -d "$path" ] && continue  # shared folders such as /usr/bin stay
  [ -e "$path" ] || [ -L "$path" ] && fail "left behind: $path"
done <"$scratch/files"
for package in "${packages[@]}"; do
  [ -e "/usr/share/doc/$package" ] && fail "left behind: /usr/share/doc/$package"
done
exit $status
