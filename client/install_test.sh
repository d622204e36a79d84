#!/usr/bin/env bash
# The whole system as a user meets it: install to a fresh prefix, then type
# into the installed Tovrin under a virtual X server and see the bus start the
# installed chemical for it, from the installed service file, and answer with
# weights computed from the installed share/pelorin/chemical.mdb, found with
# nothing stored and no table beside the installed program.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
if [ -z "${PELORIN_UNDER_XVFB:-}" ]; then
  # The bus hands its own environment to the servers it starts, so the
  # daemon runs on the virtual display too, as in a desktop session.
  PELORIN_UNDER_XVFB=1 exec "$(dirname "$0")/../cmake/xvfb_free" "-screen 0 1280x800x24" "$0" "$@"
fi

. "$(dirname "$0")/../platform/automation/testing/private_bus.sh"

work=$(mktemp -d)
# The folder goes only once the programs writing into it (dbus-monitor, the
# bus) have ended: one still writing could refill it under rm and fail the run.
# A step that fails here must not stop the others: set -e holds in a trap
# too, and a dead process's kill or wait fails.
trap 'set +e; kill $(jobs -p) 2>/dev/null || true; [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
prefix="$work/prefix with blank"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/chemical bin/Tovrin share/pelorin/chemical.mdb share/pelorin/help/Chemical.html \
         share/icons/hicolor/32x32/apps/org.pelorin.Chemical.png \
         share/applications/org.pelorin.Chemical.desktop share/applications/org.pelorin.Tovrin.desktop \
         share/dbus-1/services/Pelorin.ChemicalSubstance.service; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done

# A home of its own, handed on by the bus to the server it starts.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM

# A private session bus that knows only the installed service file.
start_private_bus "$work" "$prefix/share/dbus-1/services"

dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" > "$work/monitor.txt" 2>&1 &
# It writes its first lines once it has become a monitor.
wait_for 30 "dbus-monitor to start monitoring" test -s "$work/monitor.txt"

(
  "$prefix/bin/Tovrin" & tovrin=$!
  win=""
  form1() { win=$(xdotool search --name "^Form1$" 2>/dev/null | head -n1) && [ -n "$win" ]; }
  wait_for 30 "Tovrin to show its window Form1" form1
  xdotool windowfocus --sync "$win"
  xdotool key ctrl+a BackSpace
  xdotool type --delay 200 "H2O"
  # Emptying the box, then H, H2 and H2O: four changes, four object lives;
  # the last release comes once the weight of H2O has been asked.
  released() { [ "$(grep -c "member=Release" "$work/monitor.txt" || true)" -ge 4 ]; }
  wait_for 60 "four releases on the bus after typing H2O" released
  kill $tovrin
)

chemical=$(grep -o "Activating service name='Pelorin.ChemicalSubstance'" "$work/monitor.txt" | head -n1 || true)
creates=$(grep -c "member=CreateInstance" "$work/monitor.txt" || true)
releases=$(grep -c "member=Release" "$work/monitor.txt" || true)
# The Weight of the whole text, 2 x 1.008 + 15.999, comes as the single
# 18.015 widened to a double. dbus-monitor prints doubles with printf's %g,
# so the same conversion gives the line it writes for it.
weight_line=$(LC_ALL=C printf 'double %g' 18.0149993896484)
if ! grep -qx " *variant *$weight_line" "$work/monitor.txt"; then
  echo "the installed server never answered the weight of H2O ($weight_line)" >&2
  # Everything from Tovrin's first creation on, so that a cut-off listing is
  # never mistaken for a call left unanswered.
  sed -n '/member=CreateInstance/,$p' "$work/monitor.txt" |
    grep -E "^(method|error|signal)|double|string" >&2
  exit 1
fi
# Emptying the box, then H, H2 and H2O: four changes, four object lives.
[ "$creates" -eq 4 ] && [ "$releases" -eq 4 ] || {
  echo "expected 4 creations and releases, saw $creates and $releases" >&2; exit 1; }
echo "installed Tovrin weighed H2O through the installed chemical"
