#!/usr/bin/env bash
# bench/compare_profile.sh [BUILD_DIR]
# The profile and centroids of insulin at resolving powers of 10,000, 60,000
# and 1,000,000, in one run: ours (build/bin/fine_bench --profile) beside the
# npm package isotopic-distribution's Gaussian profile, min/median/max in
# microseconds. Each uses its own isotope table, so only the times compare.
# Installs isotopic-distribution with npm into BUILD_DIR/compare-profile.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work="$build/compare-profile"
if [ ! -d "$work/node_modules/isotopic-distribution" ]; then
  echo "compare: installing isotopic-distribution into $work" >&2
  mkdir -p "$work"
  npm install --prefix "$work" --no-audit --no-fund --silent isotopic-distribution >/dev/null
fi
if [ ! -x "$build/bin/fine_bench" ]; then cmake --build "$build" --target fine_bench >/dev/null; fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "R min median max (us)"
echo "ours:"
"$build/bin/fine_bench" --profile 10000,60000,1000000
echo "isotopic-distribution (Node.js):"
NODE_PATH="$work/node_modules" node "$top/bench/compare_profile.js" 10000,60000,1000000
