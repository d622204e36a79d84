#!/usr/bin/python3
"""Equations balanced a second by SymPy's exact null space (python3-sympy),
from compositions read once, beside build/bin/balance_bench's BM_Balance:

    /usr/bin/python3 bench/compare_balance.py [SECONDS]
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "weigh"))
from balance_peer_check import matrix  # noqa: E402  (the rows alone; no chemical runs)

EQUATIONS = ["C3H8 + O2 = CO2 + H2O", "MnO4^- + Fe^2+ + H^+ = Mn^2+ + Fe^3+ + H2O",
             "K4Fe(CN)6 + KMnO4 + H2SO4 = KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O"]


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0
    for equation in EQUATIONS:
        _, _, m = matrix(equation)
        count = 0
        start = time.perf_counter()
        while time.perf_counter() - start < seconds:
            m.nullspace()
            count += 1
        elapsed = time.perf_counter() - start
        print(f"{equation}\t{elapsed / count * 1e6:.1f} us")


main()
