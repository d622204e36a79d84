#!/usr/bin/env bash
# --help and --version of both programs answer on stdout and exit 0 with no
# display and no bus, before any window or bus is set up; an unknown option
# or a stray argument is refused there too, with status 2; the toolkit's own
# options still reach the program. The program without its window's module
# still weighs, and says the module is missing where it needs it.
#   program_options_test.sh CHEMICAL TOVRIN VERSION
set -euo pipefail
chemical=$1 tovrin=$2 version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A home of its own, and nothing to show a window on or to call.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS

failures=0
# program | arguments | expected status | a line stdout must hold (grep -x),
# or for status 2 the line stderr must begin with, followed by the pointer to --help
cases=(
  "$chemical|--version|0|chemical (Pelorin) $version"
  "$chemical|-v|0|chemical (Pelorin) $version"
  "$chemical|--help|0|Usage: $chemical \\[options\\]"
  "$chemical|-h|0|  --embedding .*"
  "$chemical|--embedding --help|0|  -v, --version .*"
  "$chemical|-reverse --help|0|  -h, --help .*"
  "$tovrin|--version|0|Tovrin (Pelorin) $version"
  "$tovrin|--help|0|Usage: $tovrin \\[options\\]"
  # Neither asked for: the program goes on, and says there is no display.
  "$chemical|-reverse|1|"
  "$chemical|-style Fusion -platform xcb --embedding|1|"
  "$tovrin||1|"
  "$tovrin|-qwindowtitle T -reverse|1|"
  # Refused before a display is looked for, naming what was typed.
  "$chemical|--bogus|2|chemical: unknown option '--bogus'"
  "$chemical|-x --embedding|2|chemical: unknown option '-x'"
  "$chemical|--embedding=1|2|chemical: Unexpected value after '--embedding'."
  "$chemical|H2O|2|chemical: unexpected argument 'H2O'"
  "$chemical|-platform|2|chemical: Missing value after '-platform'."
  "$tovrin|--bogus|2|Tovrin: unknown option '--bogus'"
  "$tovrin|Text1|2|Tovrin: unexpected argument 'Text1'"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program arguments expected line <<<"$row"
  status=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  timeout 30 "$program" $arguments >"$work/out" 2>"$work/err" || status=$?
  what="$(basename "$program") $arguments"
  name=$(basename "$program")
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL $what: exit $status, expected $expected (124 is the 30 s deadline); stderr:" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  elif [ "$expected" -eq 2 ]; then
    if [ "$(cat "$work/err")" != "$(printf '%s\nTry '\''%s --help'\'' for the options.' "$line" "$name")" ] ||
       [ -s "$work/out" ]; then
      echo "FAIL $what: expected '$line' and the pointer to --help on stderr alone; stdout, stderr:" >&2
      cat "$work/out" "$work/err" >&2
      failures=$((failures + 1))
    fi
  elif [ -n "$line" ] && ! grep -qx -- "$line" "$work/out"; then
    echo "FAIL $what: no line matching '$line' on stdout:" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  elif [ "$expected" -eq 0 ] && [ -s "$work/err" ]; then
    echo "FAIL $what: wrote to stderr:" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  fi
done
# The program alone, without the window's module beside it: it still
# answers --version and weighs, and a start that needs the window says
# what is missing instead of failing at load.
mkdir -p "$work/alone/bin"
cp "$chemical" "$work/alone/bin/chemical"
table="$(dirname "$chemical")/chemical.mdb"
status=0
timeout 30 "$work/alone/bin/chemical" --weigh --table "$table" H2O >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ] || [ "$(cat "$work/out")" != "$(printf 'H2O\t18.015')" ]; then
  echo "FAIL chemical --weigh without the module: exit $status; stdout, stderr:" >&2
  cat "$work/out" "$work/err" >&2
  failures=$((failures + 1))
fi
status=0
timeout 30 "$work/alone/bin/chemical" --embedding >"$work/out" 2>"$work/err" || status=$?
missing="^$work/alone/bin/chemical: cannot load the window's module: .*chemical_window.so"
if [ "$status" -ne 1 ] || ! grep -q "$missing" "$work/err"; then
  echo "FAIL chemical --embedding without the module: exit $status; stderr:" >&2
  cat "$work/err" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "--help and --version answered, unknown options refused, without a display; the weigher needs no module"
