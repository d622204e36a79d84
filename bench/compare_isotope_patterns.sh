#!/usr/bin/env bash
# bench/compare_isotope_patterns.sh [BUILD_DIR] [SECONDS]
# Isotope patterns of the same formulas, in one run on this machine, by our
# calculation (build/bin/pattern_bench, the pattern alone) and by CDK's
# IsotopePatternGenerator (Debian's libcdk-java, through
# bench/CompareIsotopePatterns.java), both at a cut-off of 0.1 % of the
# largest peak and with the formula parsed beforehand. CDK is timed with its
# peaks merged to unit resolution, which is what ours gives (one peak per
# nominal mass), and at its default resolution, which keeps the fine
# structure. Prints microseconds a pattern and our speed as a ratio to CDK's.
#
# CDK reads no hydrate separator, so it gets CuSO9H10 for CuSO4+5H2O.
#
# Installs what it needs with apt-get (through sudo when not root):
# libcdk-java and a JDK to compile the driver.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
here="$top/bench"
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-2}

. "$(dirname "$0")/need_packages.sh"
need_packages libcdk-java javac

if [ ! -x "$build/bin/pattern_bench" ]; then
  cmake --build "$build" --target pattern_bench chemical_mdb >/dev/null
fi

# Ours | CDK's spelling of the same formula.
pairs=("H2O|H2O" "C6H12O6|C6H12O6" "C8H10N4O2|C8H10N4O2" "CuSO4+5H2O|CuSO9H10"
       "C257H383N65O77S6|C257H383N65O77S6" "C378H629N105O118S1|C378H629N105O118S1")
ours_formulas=() cdk_formulas=()
for pair in "${pairs[@]}"; do
  ours_formulas+=("${pair%%|*}")
  cdk_formulas+=("${pair##*|}")
done

java_dir="$build/compare-isotope-patterns"
mkdir -p "$java_dir"
cdk_driver "$java_dir" "$here/CompareIsotopePatterns.java"

ours=$("$build/bin/pattern_bench" --benchmark_filter='^BM_IsotopePattern/' --benchmark_min_time="$seconds" \
         --benchmark_format=json "${ours_formulas[@]}" 2>/dev/null)
cdk=$(java -cp "$cdk_classpath" CompareIsotopePatterns "$seconds" "${cdk_formulas[@]}" 2>/dev/null)

/usr/bin/python3 - "$ours" "$cdk" "${ours_formulas[@]}" <<'PY'
import json, sys
ours = {b["name"].split("/", 1)[1]: b for b in json.loads(sys.argv[1])["benchmarks"]}
cdk = [line.split("\t") for line in sys.argv[2].strip().splitlines()]
print(f"{'formula':<22}{'peaks':>6}{'ours µs':>10}{'CDK unit µs':>13}{'ratio':>8}{'CDK fine µs':>13}{'ratio':>8}")
for formula, (_, unit, peaks, fine) in zip(sys.argv[3:], cdk):
    b = ours[formula]
    us = b["real_time"] if b["time_unit"] == "us" else b["real_time"] / 1e3
    print(f"{formula:<22}{int(b['peaks']):>6}{us:>10.2f}{float(unit):>13.1f}{float(unit) / us:>8.0f}"
          f"{float(fine):>13.1f}{float(fine) / us:>8.0f}")
PY
