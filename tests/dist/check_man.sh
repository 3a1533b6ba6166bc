#!/usr/bin/env bash
# Renders every installed manual page with man-db and checks that groff has
# nothing to warn about, and that each option a program's --help lists is in
# its page. Usage: check_man.sh DESTDIR
set -euo pipefail
usr="$1/usr"
export LC_ALL=C.UTF-8 MANWIDTH=80
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
err="$(mktemp)"
trap 'rm -f "$err"' EXIT

pages=("$usr"/share/man/man[0-9]/*.gz)
[ -e "${pages[0]}" ] || { echo "FAIL: no manual pages under $usr/share/man" >&2; exit 1; }
for page in "${pages[@]}"; do
  if ! text="$(man --warnings -l "$page" 2>"$err")"; then fail "man cannot render $page"; fi
  [ -s "$err" ] && fail "$(basename "$page"): $(cat "$err")"
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS"; do
    grep -q "^$heading" <<<"$text" || fail "$(basename "$page") has no $heading section"
  done
done

for program in "$usr"/bin/*; do
  name="$(basename "$program")"
  page=("$usr"/share/man/man[0-9]/"$name".[0-9].gz)
  [ -e "${page[0]}" ] || continue  # check_tree.sh reports it
  roff="$(zcat "${page[0]}" | sed 's/\\-/-/g')"
  help="$("$program" --help </dev/null 2>&1 || true)"
  options="$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)"
  [ -n "$options" ] || fail "$name --help lists no options"
  for option in $options; do
    grep -qF -- "$option" <<<"$roff" || fail "$name's page does not describe $option"
  done
done
exit $status
