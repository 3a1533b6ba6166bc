#!/usr/bin/env bash
# Checks an installed tree: only the files Pegloft means to install, each
# program (the game, its tools and the server) with its manual page and a
# working --version, no run path, the server's unit, and the theme icons at
# their sizes. Usage: check_tree.sh DESTDIR APP_ID VERSION
set -euo pipefail
usr="$1/usr" id="$2" version="$3"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cd "$usr"
mapfile -t files < <(find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: nothing installed under $usr" >&2; exit 1; }

# Every installed file matches one of these.
allowed=("bin/pegloft" "bin/pegloft-*"
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/*x*/apps/$id.png"
  "share/man/man[0-9]/pegloft*.[0-9].gz"
  "lib/systemd/system/pegloft-server.service"
  "share/doc/pegloft-server/examples/haproxy.cfg")
for f in "${files[@]}"; do
  ok=0
  for pattern in "${allowed[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ "$f" == $pattern ]] && ok=1 && break
  done
  [ $ok -eq 1 ] || fail "unexpected file installed: $f"
  case "$f" in *test* | *bench* | *fuzz* | *cardart* | *screenshot*) fail "a development file: $f" ;; esac
done

for f in bin/pegloft bin/pegloft-proof bin/pegloft-arena bin/pegloft-analyse bin/pegloft-server \
  lib/systemd/system/pegloft-server.service share/doc/pegloft-server/examples/haproxy.cfg \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"; do
  [ -e "$f" ] || fail "missing $f"
done

for program in bin/*; do
  name="$(basename "$program")"
  [ -x "$program" ] || fail "$program is not executable"
  pages=(share/man/man[0-9]/"$name".[0-9].gz)
  [ -e "${pages[0]}" ] || fail "$name has no manual page"
  if readelf -d "$program" | grep -qE 'R(UN)?PATH'; then fail "$name keeps a run path"; fi
  out="$("$program" --version </dev/null 2>&1)" || fail "$name --version failed: $out"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$name --version printed more than a line: $out"
  [[ "$out" == *" $version" ]] || fail "$name --version says '$out', not version $version"
done
out="$(bin/pegloft --version)"
[ "$out" = "Pegloft $version" ] || fail "pegloft --version says '$out'"

# PNG width and height are the big-endian words at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}
for size in 16 24 32 48 64 128 256; do
  icon="share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$icon" ]; then fail "missing $icon"; continue; fi
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "$icon is no PNG"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon")"
done
grep -qx "Icon=$id" "share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "<id>$id</id>" "share/metainfo/$id.metainfo.xml" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "share/metainfo/$id.metainfo.xml" || fail "the metainfo launches another desktop entry"
exit $status
