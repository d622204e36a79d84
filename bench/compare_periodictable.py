"""Formulas a second for periodictable: parse and weigh each text afresh."""
import sys
import time

import periodictable

# The mix of bench/formula_bench.cpp; square brackets written as parentheses.
FORMULAS = ["H2O", "Ca(OH)2", "(H2O)3", "C6H12O6", "Ca3(PO4)2", "Co(NH3)6Cl3",
            "K3Fe(CN)6", "CuSO4+5H2O", "(Co(NH3)6)Cl3"]


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0
    count = 0
    start = time.perf_counter()
    deadline = start + seconds
    while time.perf_counter() < deadline:
        for text in FORMULAS:
            periodictable.formula(text).mass
        count += len(FORMULAS)
    print(count / (time.perf_counter() - start))


if __name__ == "__main__":
    main()
