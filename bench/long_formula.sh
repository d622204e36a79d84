#!/usr/bin/env bash
# bench/long_formula.sh [BUILD_DIR] [ROUNDS]
# A long formula against the floor of a plain loop over its UTF-16 units
# (formula_bench's BM_LongFormula and BM_PlainLoop, one after the other in
# each round, on the one core PELORIN_BENCH_CPU, the last one unless set),
# and the cost of a character at 32,000 against 1,000, which is 1 for a
# weighing linear in the length. Prints min/median/max over the rounds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-5}
cpu=${PELORIN_BENCH_CPU:-$(( $(nproc) - 1 ))}

runs=()
for ((round = 1; round <= rounds; round++)); do
  runs+=("$(taskset -c "$cpu" "$build/bin/formula_bench" --benchmark_filter='^BM_(LongFormula|PlainLoop)/' \
              --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null)")
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "${runs[@]}" <<'PY'
import json, statistics, sys
rounds = []
for run in sys.argv[1:]:
    rounds.append({b["name"]: b["cpu_time"] for b in json.loads(run)["benchmarks"]})
def row(what, values, form):
    print(f"{what:<44}" + "/".join(form.format(v) for v in (min(values), statistics.median(values), max(values))))
print(f"{'':<44}min/median/max over {len(rounds)} rounds")
for n in (1000, 32000):
    row(f"weighing, {n:,} characters (ns a character)", [r[f"BM_LongFormula/{n}"] / n for r in rounds], "{:.2f}")
    row(f"plain loop, {n:,} units (ns a unit)", [r[f"BM_PlainLoop/{n}"] / n for r in rounds], "{:.3f}")
    row(f"weighing / plain loop, {n:,}", [r[f"BM_LongFormula/{n}"] / r[f"BM_PlainLoop/{n}"] for r in rounds], "{:.1f}")
row("a character at 32,000 / at 1,000", [r["BM_LongFormula/32000"] / 32 / r["BM_LongFormula/1000"] for r in rounds], "{:.2f}")
PY
