#!/usr/bin/env bash
# Checks the installed systemd unit of the server: systemd-analyze verify has
# nothing to say about it, its hardening keeps the exposure score low, its
# data folder is its state directory, and its command line starts the
# installed server, which keeps its database and journal there and stops
# cleanly on the SIGTERM a restart (and so an upgrade) sends.
# Usage: check_service.sh DESTDIR
set -euo pipefail
dest="$(realpath "$1")"
unit="$dest/usr/lib/systemd/system/pegloft-server.service"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
[ -f "$unit" ] || { echo "FAIL: no $unit" >&2; exit 1; }
scratch="$(mktemp -d)"
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill -KILL "$server_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

value() { sed -n "s/^$1=//p" "$unit"; }
exec_start="$(value ExecStart)"
echo "ExecStart=$exec_start"
read -r -a command <<<"$exec_start"
[ "${command[0]}" = /usr/bin/pegloft-server ] || fail "ExecStart runs ${command[0]}"
[ -x "$dest${command[0]}" ] || fail "ExecStart's program is not installed"
[ "$(value StateDirectory)" = pegloft ] || fail "StateDirectory=$(value StateDirectory)"
data=
for ((i = 1; i < ${#command[@]}; ++i)); do
  [ "${command[i]}" = --data ] && data="${command[i + 1]:-}"
done
[ "$data" = /var/lib/pegloft ] || fail "--data is '$data', not the state directory /var/lib/pegloft"
# The operator's options, as the README and the manual page tell them.
[ "$(value EnvironmentFile)" = -/etc/default/pegloft-server ] ||
  fail "EnvironmentFile=$(value EnvironmentFile)"
[[ " ${command[*]} " == *' $PEGLOFT_SERVER_OPTIONS '* ]] ||
  fail "ExecStart does not pass \$PEGLOFT_SERVER_OPTIONS"
[ "$(value DynamicUser)" = yes ] || [ -n "$(value User)" ] || fail "the service runs as root"
[ "$(value ProtectSystem)" = strict ] || fail "ProtectSystem=$(value ProtectSystem)"
for key in NoNewPrivileges PrivateTmp ProtectHome; do
  [ "$(value "$key")" = yes ] || fail "$key=$(value "$key")"
done

# systemd checks the program and the manual page named in the unit on this
# machine, so the copy it verifies names them in the installed tree.
mkdir "$scratch/unit"
sed "s|^ExecStart=/usr/bin/|ExecStart=$dest/usr/bin/|" "$unit" >"$scratch/unit/pegloft-server.service"
out="$(MANPATH="$dest/usr/share/man" systemd-analyze verify "$scratch/unit/pegloft-server.service" 2>&1)" ||
  fail "systemd-analyze verify failed"
[ -z "$out" ] || fail "systemd-analyze verify: $out"
security="$(systemd-analyze security --offline=yes "$scratch/unit/pegloft-server.service" 2>&1)" ||
  fail "systemd-analyze security failed: $security"
exposure="$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$security")"
echo "exposure level: ${exposure:-?}"
awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 2.0) }' ||
  fail "exposure level ${exposure:-?} is above 2.0: $(grep '✗' <<<"$security")"

# The unit's own command line, with the options an operator would add, on
# this machine's loopback and with a scratch folder for /var/lib/pegloft.
args=()
for word in "${command[@]:1}"; do
  case "$word" in
    '$PEGLOFT_SERVER_OPTIONS') args+=(--listen 127.0.0.1:0) ;;
    /var/lib/pegloft) args+=("$scratch/state") ;;
    *) args+=("$word") ;;
  esac
done
mkdir -m 700 "$scratch/state"
"$dest/usr/bin/pegloft-server" "${args[@]}" 2>"$scratch/server.log" &
server_pid=$!
for _ in $(seq 200); do
  grep -q '^listening on ' "$scratch/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
head -n 1 "$scratch/server.log"
grep -q '^listening on 127\.0\.0\.1:[0-9]' "$scratch/server.log" || fail "the server did not start: $(cat "$scratch/server.log")"
kill -TERM "$server_pid"
rc=0
wait "$server_pid" || rc=$?
server_pid=
[ $rc -eq 0 ] || fail "the server stopped with status $rc on SIGTERM"
[ -f "$scratch/state/halloffame.sqlite" ] || fail "no halloffame.sqlite in the state directory"
# Games in progress are kept there too, for the start after an upgrade.
[ -f "$scratch/state/journal.sqlite" ] || fail "no journal.sqlite in the state directory"
exit $status
