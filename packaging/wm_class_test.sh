#!/usr/bin/env bash
# A desktop matches a running window to its launcher by the window's class:
# each program's window, shown on a real X server, carries in WM_CLASS the
# class its desktop entry names as StartupWMClass.
#   wm_class_test.sh BUILD_DIR PACKAGING_DIR
set -euo pipefail
build=$1 packaging=$2
if [ -z "${PELORIN_UNDER_XVFB:-}" ]; then
  PELORIN_UNDER_XVFB=1 exec "$(dirname "$0")/../cmake/xvfb_free" "-screen 0 1280x800x24" "$0" "$@"
fi

. "$(dirname "$0")/../platform/automation/testing/private_bus.sh"

work=$(mktemp -d)
program=""
# A step that fails here must not stop the others: set -e holds in a trap
# too, and a dead process's kill or wait fails.
trap 'set +e; [ -n "$program" ] && kill "$program" 2>/dev/null; [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null; rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
# A bus of its own, where nothing is registered: neither program needs more
# to show its window.
mkdir "$work/services"
start_private_bus "$work" "$work/services"

# program | its window's title | its desktop entry
cases=(
  "chemical|Velmora|org.pelorin.Chemical.desktop"
  "Tovrin|Form1|org.pelorin.Tovrin.desktop"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name title entry <<<"$row"
  wanted=$(sed -n 's/^StartupWMClass=//p' "$packaging/$entry")
  [ -n "$wanted" ] || { echo "FAIL: $entry names no StartupWMClass" >&2; exit 1; }

  "$build/bin/$name" 2>"$work/$name.err" &
  program=$!
  win=""
  shown() { win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1) && [ -n "$win" ]; }
  wait_for 30 "$name to show its window $title" shown
  # WM_CLASS(STRING) = "instance", "class"
  said=$(xprop -id "$win" WM_CLASS)
  class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$said")
  [ "$class" = "$wanted" ] || {
    echo "FAIL: $name's window says '$said'; $entry names StartupWMClass=$wanted" >&2; exit 1; }
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
done
echo "each window's class is its desktop entry's StartupWMClass"
