#!/usr/bin/env bash
# bench/compare_libraries.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# Weighs the same ordinary formulas, in one run on this machine, with our
# calculator (bench/formula_bench against the shipped chemical.mdb) and with
# three other formula-weight libraries: Debian's libcdk-java (CDK's
# MolecularFormulaManipulator), Debian's python3-periodictable and the npm
# package mf-parser. The rounds take turns (ours, CDK, periodictable,
# mf-parser, then ours again), each for SECONDS, all on the one core
# PELORIN_BENCH_CPU (the last one unless set); it prints formulas a second of each and
# our throughput as a ratio to theirs, min/median/max over the rounds.
#
# None of them reads square brackets or a "+"/"･" hydrate separator the way
# we do, so they get equivalent texts: (Co(NH3)6)Cl3 for [Co(NH3)6]Cl3;
# CuSO4.5H2O for CuSO4+5H2O for CDK, whose hydrate separator is "."; and
# CuSO4(H2O)5 for mf-parser, whose "." and "+" mean something else
# (periodictable reads CuSO4+5H2O itself).
#
# Installs what it needs: libcdk-java, a JDK to compile bench/CompareCdk.java
# and python3-periodictable with apt-get (through sudo when not root),
# mf-parser with npm into BUILD_DIR/compare-libraries.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
here="$top/bench"
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-2}
rounds=${3:-3}
cpu=${PELORIN_BENCH_CPU:-$(( $(nproc) - 1 ))}

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
need=()
for package in python3-periodictable libcdk-java default-jdk-headless; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    need+=("$package")
  fi
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then need+=(nodejs npm); fi
if [ "${#need[@]}" -gt 0 ]; then
  echo "compare: installing ${need[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
work="$build/compare-libraries"
if [ ! -d "$work/node_modules/mf-parser" ]; then
  echo "compare: installing mf-parser into $work" >&2
  mkdir -p "$work"
  npm install --prefix "$work" --no-audit --no-fund --silent mf-parser >/dev/null
fi
cdk_classpath=$(printf '/usr/share/java/%s.jar:' cdk-core cdk-interfaces cdk-silent cdk-formula cdk-standard \
                  cdk-data cdk-dict guava vecmath)
if [ ! -f "$work/cdk/CompareCdk.class" ] || [ "$here/CompareCdk.java" -nt "$work/cdk/CompareCdk.class" ]; then
  mkdir -p "$work/cdk"
  javac -d "$work/cdk" -cp "$cdk_classpath" "$here/CompareCdk.java"
fi

if [ ! -x "$build/bin/formula_bench" ]; then
  cmake --build "$build" --target formula_bench chemical_mdb >/dev/null
fi

pinned() { taskset -c "$cpu" "$@"; }
results=()
for ((round = 1; round <= rounds; round++)); do
  ours=$(pinned "$build/bin/formula_bench" --benchmark_filter='^BM_OrdinaryFormulas$' \
           --benchmark_min_time="$seconds" --benchmark_format=json 2>/dev/null |
         /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["items_per_second"])')
  cdk=$(pinned java -cp "$work/cdk:$cdk_classpath" CompareCdk "$seconds")
  periodictable=$(pinned /usr/bin/python3 "$here/compare_periodictable.py" "$seconds")
  mfparser=$(NODE_PATH="$work/node_modules" pinned node "$here/compare_mf_parser.js" "$seconds")
  results+=("$ours $cdk $periodictable $mfparser")
done

echo "load average before the last round: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "${results[@]}" <<'PY'
import statistics, sys
rounds = [[float(v) for v in r.split()] for r in sys.argv[1:]]
names = ["pelorin (C++)", "CDK (Java)", "periodictable (Python)", "mf-parser (Node.js)"]
def spread(values, form):
    return "/".join(form.format(v) for v in (min(values), statistics.median(values), max(values)))
print(f"{'library':<24}{'formulas/s min/median/max':>36}{'ours / theirs min/median/max':>36}")
for i, name in enumerate(names):
    rate = spread([r[i] for r in rounds], "{:,.0f}")
    ratio = spread([r[0] / r[i] for r in rounds], "{:.1f}")
    print(f"{name:<24}{rate:>36}{ratio:>36}")
PY
