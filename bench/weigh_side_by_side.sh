#!/usr/bin/env bash
# Runs two builds' chemical --weigh over the same generated lines under each
# set of options and says where their stdout, stderr or exit status differ:
#   bench/weigh_side_by_side.sh OLD/bin/chemical NEW/bin/chemical [LINES]
# Both weigh on the element table beside NEW's executable, in a sealed home.
set -euo pipefail
old=$1 new=$2 lines=${3:-200000}
table=$(dirname "$new")/chemical.mdb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export XDG_RUNTIME_DIR=$work/home/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

python3 - "$lines" > "$work/lines" <<'PY'
import random, sys
rng = random.Random(20270104)
pieces = ["H", "C", "O", "N", "Cl", "Co", "Cu", "S", "Na", "Fe", "Pr", "Ac", "Ts", "Me", "Et", "Ph", "Boc", "Piv",
          "D", "T", "Xx", "co", "2", "3", "12", "13", "127", "1234", "0.5", ".", "(", ")", "[", "]", "{", "}",
          "+", "\uff65", "\u30fb", "\uff28", "\uff12", "\u00b2", "\u2082", " ", "\t", "OH", "5H2O", "-", "\u00e9",
          "\U0001F600", "99999", "Li", "Me3", "H2O", "C6H12O6", "SO4"]
ordinary = ["H2O", "CuSO4\uff655H2O", "[Co(NH3)6]Cl3", "C6H12O6", "CH3COOH", "Ca3(PO4)2", "NaCl", "C8H10N4O2",
            "Fe2(SO4)3", "K4[Fe(CN)6]", "C257H383N65O77S6", "CH1.5", "MeOH", "13CO2", "D2O", ""]
out = []
for n in range(int(sys.argv[1])):
    r = rng.random()
    if r < 0.5:
        line = rng.choice(ordinary)
    elif r < 0.999:
        line = "".join(rng.choice(pieces) for _ in range(rng.randint(1, 9)))
    else:  # past what the batch rewrites in one pass, now and then with a bracket too far on
        line = "H" * rng.choice([32766, 32767, 32768, 40000]) + rng.choice(["", "[O]", "2"])
    if rng.random() < 0.01:
        line += "\r"
    out.append(line)
sys.stdout.buffer.write(("\ufeff" + "\n".join(out)).encode("utf-8", "surrogatepass"))
PY

option_sets=(
  ""
  "--strict"
  "--composition"
  "--counted"
  "--uncertainty"
  "--strict --counted --uncertainty"
  "--mass monoisotopic"
  "--mass nominal"
  "--mass average --adduct [M+Na]+"
  "--mass monoisotopic --adduct [M+H]+"
  "--mass nominal --adduct [M+2H]2+"
  "--adduct [M-H]-"
  "--pattern"
  "--pattern --adduct [M+H]+ --mass monoisotopic"
  "--uncertainty --counted --composition --mass monoisotopic --adduct [M+Cl]- --pattern"
  "--strict --uncertainty --counted --composition --pattern"
  "--mass exact"
  "--adduct [M+Li]+"
  "--tabel"
)
status=0
for options in "${option_sets[@]}"; do
  for run in old new; do
    binary=$old
    [ "$run" = new ] && binary=$new
    # shellcheck disable=SC2086
    set +e
    "$binary" --weigh --table "$table" $options < "$work/lines" > "$work/$run.out" 2> "$work/$run.err"
    echo $? > "$work/$run.rc"
    # The same, with formulas as arguments and both streams to one place.
    "$binary" --weigh --table "$table" $options -- H2O 'CuSO4.5H2O' 'Ph3P' '' '-H' 'Xx2' 'CH1.5' > "$work/$run.args" 2>&1
    echo $? >> "$work/$run.args"
    set -e
  done
  for part in out err rc args; do
    if ! cmp -s "$work/old.$part" "$work/new.$part"; then
      echo "differ: --weigh $options ($part)"
      status=1
    fi
  done
  echo "compared: --weigh $options ($(wc -l < "$work/new.out") lines out, $(wc -l < "$work/new.err") err)"
done
exit $status
