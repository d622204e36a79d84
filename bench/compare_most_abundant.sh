#!/usr/bin/env bash
# bench/compare_most_abundant.sh [BUILD_DIR] [SECONDS]
# The mass of the most abundant isotopologue of the same formulas, in one run
# on this machine, by ours (build/bin/pattern_bench's BM_MostAbundantMass,
# the formula matched with the isotope table once; the value from
# `chemical --weigh --mass most-abundant`) and by CDK's
# MolecularFormulaManipulator (Debian's libcdk-java, through
# bench/CompareMostAbundant.java). Prints both masses, their difference (the
# isotope tables differ: CDK's masses are older), microseconds a mass and our
# speed as a ratio to CDK's.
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
if [ ! -x "$build/bin/pattern_bench" ] || [ ! -x "$build/bin/chemical" ]; then
  cmake --build "$build" --target pattern_bench chemical chemical_mdb >/dev/null
fi

formulas=(C6H12O6 C100H202 Br5Cl3 C257H383N65O77S6 C378H629N105O118S1)
java_dir="$build/compare-most-abundant"
mkdir -p "$java_dir"
cdk_driver "$java_dir" "$here/CompareMostAbundant.java"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
masses=$(HOME="$home" XDG_CONFIG_HOME="$home" "$build/bin/chemical" --weigh --table "$build/bin/chemical.mdb" \
           --mass most-abundant "${formulas[@]}")
ours=$("$build/bin/pattern_bench" --benchmark_filter='^BM_MostAbundantMass/' --benchmark_min_time="$seconds" \
         --benchmark_format=json "${formulas[@]}" 2>/dev/null)
cdk=$(java -cp "$cdk_classpath" CompareMostAbundant "$seconds" "${formulas[@]}" 2>/dev/null)

/usr/bin/python3 - "$ours" "$cdk" "$masses" <<'PY'
import json, sys
ours = {b["name"].split("/", 1)[1]: b for b in json.loads(sys.argv[1])["benchmarks"]}
cdk = [line.split("\t") for line in sys.argv[2].strip().splitlines()]
masses = dict(line.split("\t") for line in sys.argv[3].strip().splitlines())
print(f"{'formula':<22}{'ours':>18}{'CDK':>18}{'difference':>12}{'ours µs':>10}{'CDK µs':>10}{'ratio':>8}")
for formula, mass, micros in cdk:
  ours_us = ours[formula]["real_time"]
  print(f"{formula:<22}{float(masses[formula]):>18.6f}{float(mass):>18.6f}"
        f"{float(masses[formula]) - float(mass):>12.2e}{ours_us:>10.3f}{float(micros):>10.3f}"
        f"{float(micros) / ours_us:>8.1f}")
PY
