#!/usr/bin/env bash
# bench/compare_libraries.sh [BUILD_DIR] [SECONDS]
# Weighs the same ordinary formulas, in one run on this machine, with our
# calculator (bench/formula_bench against the shipped chemical.mdb) and with
# two other formula-weight libraries: Debian's python3-periodictable and the
# npm package mf-parser. Prints formulas a second for each and our throughput
# as a ratio to theirs.
#
# Neither library reads square brackets or a "+"/"･" hydrate separator the way
# we do, so they get equivalent texts: (Co(NH3)6)Cl3 for [Co(NH3)6]Cl3, and
# for mf-parser, whose "." and "+" mean something else, CuSO4(H2O)5 for
# CuSO4+5H2O (periodictable reads CuSO4+5H2O itself).
#
# Installs what it needs: python3-periodictable with apt-get (through sudo
# when not root), mf-parser with npm into BUILD_DIR/compare-libraries.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
here="$top/bench"
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-3}

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if ! dpkg-query -W -f='${Status}' python3-periodictable 2>/dev/null | grep -q "install ok installed"; then
  echo "compare: installing python3-periodictable" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    python3-periodictable >/dev/null
fi
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "compare: installing nodejs and npm" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
node_dir="$build/compare-libraries"
if [ ! -d "$node_dir/node_modules/mf-parser" ]; then
  echo "compare: installing mf-parser into $node_dir" >&2
  mkdir -p "$node_dir"
  npm install --prefix "$node_dir" --no-audit --no-fund --silent mf-parser >/dev/null
fi

if [ ! -x "$build/bin/formula_bench" ]; then
  cmake --build "$build" --target formula_bench chemical_mdb >/dev/null
fi

ours=$("$build/bin/formula_bench" --benchmark_filter='^BM_OrdinaryFormulas$' \
         --benchmark_min_time="$seconds" --benchmark_format=json 2>/dev/null |
       /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["items_per_second"])')
periodictable=$(/usr/bin/python3 "$here/compare_periodictable.py" "$seconds")
mfparser=$(NODE_PATH="$node_dir/node_modules" node "$here/compare_mf_parser.js" "$seconds")

/usr/bin/python3 - "$ours" "$periodictable" "$mfparser" <<'PY'
import sys
ours, pt, mf = (float(v) for v in sys.argv[1:])
print(f"{'library':<24}{'formulas/s':>14}{'ours / theirs':>16}")
print(f"{'pelorin (C++)':<24}{ours:>14,.0f}{'1.00':>16}")
print(f"{'periodictable (Python)':<24}{pt:>14,.0f}{ours / pt:>16.2f}")
print(f"{'mf-parser (Node.js)':<24}{mf:>14,.0f}{ours / mf:>16.2f}")
PY
