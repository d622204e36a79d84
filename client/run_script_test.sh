#!/usr/bin/env bash
# `scripts/run tovrin` on a fresh account (an empty XDG_DATA_HOME, and a
# session bus that knows no service yet): the script registers the build's
# chemical, so the first creation a client makes is served.
#   run_script_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top=$1
build=$2
work=$(mktemp -d)
tovrin=""
bus_pid=""
cleanup() {
  [ -n "$tovrin" ] && kill "$tovrin" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$top/platform/automation/testing/private_bus.sh"

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen PELORIN_AUTOMATION_IDLE_SECONDS=1

# The bus looks for services where a session bus looks for the user's own.
start_private_bus "$work" "$XDG_DATA_HOME/dbus-1/services"

PELORIN_SKIP_BUILD=1 PELORIN_BUILD_DIR="$build" "$top/scripts/run" tovrin &
tovrin=$!
service="$XDG_DATA_HOME/dbus-1/services/Pelorin.ChemicalSubstance.service"
wait_for 30 "scripts/run to register chemical" test -f "$service"
grep -qxF "Exec='$build/bin/chemical' --embedding" "$service" || { cat "$service" >&2; exit 1; }
kill -0 "$tovrin" || { echo "Tovrin did not start" >&2; exit 1; }

answer=$(timeout 60 /usr/bin/python3 "$top/docs/weigh.py" H2O)
[ "$answer" = "$(printf 'H2O\t18.015')" ] || { echo "weigh.py answered '$answer'" >&2; exit 1; }

# Nothing of ours is left once the client is gone and the server idle.
kill "$tovrin"
wait "$tovrin" 2>/dev/null || true
tovrin=""
owned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner Pelorin.ChemicalSubstance | grep -q true
}
not_owned() { ! owned; }
wait_for 30 "the idle server to end" not_owned
echo "scripts/run tovrin works on a fresh account"
