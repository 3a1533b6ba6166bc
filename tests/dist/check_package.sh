#!/usr/bin/env bash
# Lists and checks the Debian packages, pegloft (the game and its tools) and
# pegloft-server: their control fields; between them exactly the files
# `cmake --install` puts in place, each in one package, the server's in
# pegloft-server; no path of the source or build folder in any file; a
# dependency on the package of every library the programs link, as
# dpkg-shlibdeps finds them, and none on Qt for the server; and the server's
# maintainer scripts.
# Usage: check_package.sh PACKAGE_DIR DESTDIR VERSION SOURCE_DIR BUILD_DIR
set -euo pipefail
out="$1" dest="$2" version="$3" source_dir="$4" build_dir="$5"
arch="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

# The files of a package, one a line, without the leading "./".
files_of() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort; }

for package in pegloft pegloft-server; do
  deb="$out/${package}_${version}_${arch}.deb"
  if [ ! -f "$deb" ]; then fail "no $deb"; continue; fi
  echo "== $(basename "$deb") ($(stat -c %s "$deb") bytes)"
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb"
  control="$(dpkg-deb --field "$deb")"
  field() { sed -n "s/^$1: //p" <<<"$control"; }
  [ "$(field Package)" = "$package" ] || fail "package name $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "$package: version $(field Version)"
  [ "$(field Architecture)" = "$arch" ] || fail "$package: architecture $(field Architecture)"
  [ "$(field Section)" = games ] || fail "$package: section $(field Section)"
  [ -n "$(field Maintainer)" ] || fail "$package: no maintainer"
  [ -n "$(field Description)" ] || fail "$package: no description"
  files_of "$deb" >"$tree/$package.files"

  mkdir "$tree/$package"
  dpkg-deb --extract "$deb" "$tree/$package"
  for path in "$source_dir" "$build_dir"; do
    found="$(grep -rlF -- "$path" "$tree/$package" || true)"
    [ -z "$found" ] || fail "$package: files naming $path: $found"
  done

  depends="$(field Depends)"
  # The package names in Depends, one a line, without versions.
  depends_names="$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g')"
  mapfile -t elves < <(find "$tree/$package" -type f -print0 | xargs -0 file -N --mime-type |
    sed -n 's/: *application\/x-\(pie-executable\|executable\|sharedlib\)$//p')
  [ ${#elves[@]} -gt 0 ] || fail "$package: no programs"
  declare -A needed=()
  for elf in "${elves[@]}"; do
    case "$elf" in "$tree/$package/usr/bin/"*) ;; *) fail "a program outside /usr/bin: $elf" ;; esac
    needed["$(basename "$elf")"]="$(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
  done
  # One dpkg -S for all libraries: "package: /usr/lib/<multiarch>/<soname>" lines.
  mapfile -t patterns < <(printf '%s\n' "${needed[@]}" | sort -u | sed "/^$/d; s|^|*/$multiarch/|")
  owners="$( [ ${#patterns[@]} -eq 0 ] || dpkg -S "${patterns[@]}" 2>/dev/null || true)"
  for program in "${!needed[@]}"; do
    for soname in ${needed[$program]}; do
      owner="$(awk -v s="/$multiarch/$soname" 'substr($0, length($0) - length(s) + 1) == s {
        sub(/:.*/, ""); print; exit }' <<<"$owners")"
      echo "$program: $soname from ${owner:-?}"
      if [ -z "$owner" ]; then
        fail "no installed package holds $soname"
      elif ! grep -qxF "$owner" <<<"$depends_names"; then
        fail "$package: Depends lacks $owner for $soname: $depends"
      fi
    done
  done
  if [ "$package" = pegloft-server ]; then
    grep -qi 'qt\|libgl\|libx11' <<<"$depends_names" && fail "the server depends on a desktop library: $depends"
    grep -qx 'usr/bin/pegloft-server' "$tree/$package.files" || fail "pegloft-server lacks its program"
    grep -qx 'usr/lib/systemd/system/pegloft-server.service' "$tree/$package.files" ||
      fail "pegloft-server lacks its unit"
    mkdir "$tree/control"
    dpkg-deb --control "$deb" "$tree/control"
    for script in postinst prerm; do
      [ -x "$tree/control/$script" ] || { fail "pegloft-server has no $script"; continue; }
      sh -n "$tree/control/$script" || fail "$script does not parse"
    done
    # A postrm would keep a removed package in dpkg's list until purged.
    [ ! -e "$tree/control/postrm" ] || fail "pegloft-server has a postrm"
  else
    grep -q 'server' "$tree/$package.files" && fail "$package holds server files: $(grep server "$tree/$package.files")"
  fi
done

# Between them the packages hold what cmake --install puts in place, once.
sort "$tree"/*.files | uniq -d | sed 's/^/FAIL: in both packages: /' >&2
[ -z "$(sort "$tree"/*.files | uniq -d)" ] || status=1
diff <(sort -u "$tree"/*.files) <(cd "$dest" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) ||
  fail "the packages hold other files than cmake --install puts in place (< packages, > install)"
exit $status
