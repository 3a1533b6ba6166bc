#!/usr/bin/env bash
# Lists and checks the Debian package: its control fields; exactly the files
# `cmake --install` puts in place; no path of the source or build folder in
# any file; and a dependency on the package of every library the programs
# link, as dpkg-shlibdeps finds them.
# Usage: check_package.sh PACKAGE_DIR DESTDIR VERSION SOURCE_DIR BUILD_DIR
set -euo pipefail
out="$1" dest="$2" version="$3" source_dir="$4" build_dir="$5"
arch="$(dpkg --print-architecture)"
deb="$out/pegloft_${version}_${arch}.deb"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; exit 1; }

echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = pegloft ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "architecture $(field Architecture)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"

echo "== contents"
dpkg-deb --contents "$deb"
diff <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort) \
  <(cd "$dest" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) ||
  fail "the package holds other files than cmake --install puts in place (< package, > install)"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
dpkg-deb --extract "$deb" "$tree"
for path in "$source_dir" "$build_dir"; do
  found="$(grep -rlF -- "$path" "$tree" || true)"
  [ -z "$found" ] || fail "files naming $path: $found"
done

depends="$(field Depends)"
# The package names in Depends, one a line, without versions.
depends_names="$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')"
echo "== needed libraries"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"
mapfile -t elves < <(find "$tree" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
[ ${#elves[@]} -gt 0 ] || fail "no programs in the package"
for elf in "${elves[@]}"; do
  case "$elf" in "$tree/usr/bin/"*) ;; *) fail "a program outside /usr/bin: ${elf#"$tree"}" ;; esac
  for soname in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    owner="$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)"
    echo "$(basename "$elf"): $soname from ${owner:-?}"
    if [ -z "$owner" ]; then
      fail "no installed package holds $soname"
    elif ! grep -qxF "$owner" <<<"$depends_names"; then
      fail "Depends lacks $owner for $soname: $depends"
    fi
  done
done
exit $status
