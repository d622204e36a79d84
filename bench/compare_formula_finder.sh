#!/usr/bin/env bash
# bench/compare_formula_finder.sh [BUILD_DIR]
# The formula finder beside CDK's MolecularFormulaGenerator (Debian's
# libcdk-java, through bench/CompareFormulaGenerator.java), in one run on
# this machine, over the [M+H]+ of every 46th of HMDB's C H N O P S
# formulas of 100-1000 Da (HMDBMappingFile.tsv of Debian's openms-common,
# read where the package puts it, never copied into the tree), at 5 ppm in
# C0-80 H0-160 N0-15 O0-25 P0-4 S0-4. Prints microseconds a query (min,
# median, max) for CDK, ours by mass alone (as CDK searches) and ours with
# the rules, the ratio per query, the queries whose counts differ, and then
# the accuracy over all those formulas (finder_bench accuracy).
#
# Installs what it needs with apt-get (through sudo when not root).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
ranges="C0-80 H0-160 N0-15 O0-25 P0-4 S0-4"

. "$(dirname "$0")/need_packages.sh"
need_packages libcdk-java openms-common javac
hmdb=$(dpkg -L openms-common | grep '/HMDBMappingFile.tsv$')
[ -x "$build/bin/finder_bench" ] || cmake --build "$build" --target finder_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Mass, formula, id; the two header lines have no formula of C H N O P S.
chnops='^(C[0-9]*)?(H[0-9]*)?(N[0-9]*)?(O[0-9]*)?(P[0-9]*)?(S[0-9]*)?$'
awk -F'\t' -v re="$chnops" '$1 >= 100 && $1 <= 1000 && $2 ~ re {print $2}' "$hmdb" | sort -u > "$work/formulas"
awk -F'\t' -v re="$chnops" '$1 >= 100 && $1 <= 1000 && $2 ~ re {printf "%.5f\n", $1 + 1.007276467}' "$hmdb" |
  awk 'NR % 46 == 0' > "$work/mz"

cdk_driver "$work" "$top/bench/CompareFormulaGenerator.java"
java -cp "$cdk_classpath" CompareFormulaGenerator "$work/mz" "$ranges" 5 2>/dev/null > "$work/cdk"
"$build/bin/finder_bench" speed "$work/mz" "$ranges" 5 0 > "$work/mass"
"$build/bin/finder_bench" speed "$work/mz" "$ranges" 5 1 > "$work/rules"

/usr/bin/python3 - "$work" <<'PY'
import statistics, sys
def read(name):
    return [line.split("\t") for line in open(f"{sys.argv[1]}/{name}").read().split("\n") if line]
cdk, mass, rules = read("cdk"), read("mass"), read("rules")
def row(label, values):
    values = sorted(values)
    print(f"{label:<28}{values[0]:>10.1f}{statistics.median(values):>10.1f}{values[-1]:>10.1f}")
print(f"{len(cdk)} queries, µs a query       {'min':>10}{'median':>10}{'max':>10}")
row("CDK MolecularFormulaGenerator", [float(r[1]) for r in cdk])
row("ours, by mass alone", [float(r[1]) for r in mass])
row("ours, with the rules", [float(r[1]) for r in rules])
row("CDK / ours by mass alone", [float(c[1]) / float(o[1]) for c, o in zip(cdk, mass)])
differ = sum(c[2] != o[2] for c, o in zip(cdk, mass))
print(f"queries whose formula counts differ (CDK's older isotope masses at the window's edge): {differ}")
PY
"$build/bin/finder_bench" accuracy "$work/formulas"
