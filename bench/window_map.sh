#!/usr/bin/env bash
# bench/window_map.sh [BUILD_DIR] [ROUNDS]
# From exec to the window mapped, chemical against KDE's kcalc, in rounds
# that take turns (build/bin/window_map_bench), on a fresh Xvfb with no
# window manager and a session bus of its own, on the cores
# PELORIN_BENCH_CPUS (the last two unless set).
#
# Installs what it needs: kcalc and xvfb with apt-get (through sudo when not
# root); building window_map_bench needs the xcb headers (libxcb1-dev).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-5}
cpus=${PELORIN_BENCH_CPUS:-$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))}

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
need=()
for package in kcalc xvfb xauth dbus libxcb1-dev; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then need+=("$package"); fi
done
if [ "${#need[@]}" -gt 0 ]; then
  echo "window_map: installing ${need[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
if [ ! -x "$build/bin/window_map_bench" ]; then
  cmake "$build" >/dev/null
  cmake --build "$build" --target window_map_bench >/dev/null
fi

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
  taskset -c "$cpus" "$build/bin/window_map_bench" --rounds "$rounds" --peer kcalc 2> >(grep -v '^dbus-daemon' >&2)
