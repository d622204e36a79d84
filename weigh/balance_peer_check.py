#!/usr/bin/python3
"""Balances each equation with SymPy's exact null space and checks that
`chemical --balance` gives the same coefficients.

    balance_peer_check.py CHEMICAL

The compositions come from a small reader of its own (symbols, counts,
parentheses and charges behind "^"), so that neither the formula parser nor
the elimination of the program under test takes part in the answer.
"""
import re
import subprocess
import sys
from functools import reduce
from math import gcd

import sympy

EQUATIONS = [
    "C3H8 + O2 = CO2 + H2O",
    "Fe + O2 = Fe2O3",
    "KMnO4 + HCl = KCl + MnCl2 + H2O + Cl2",
    "Cu + HNO3 = Cu(NO3)2 + NO + H2O",
    "MnO4^- + Fe^2+ + H^+ = Mn^2+ + Fe^3+ + H2O",
    "Cr2O7^2- + H^+ + Fe^2+ = Cr^3+ + H2O + Fe^3+",
    "C6H12O6 + O2 = CO2 + H2O",
    "Ca3(PO4)2 + SiO2 + C = CaSiO3 + P4 + CO",
    "K4Fe(CN)6 + KMnO4 + H2SO4 = KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O",
    "Al + NaOH + H2O = NaAl(OH)4 + H2",
]


def counts(formula):
    """Element counts of a formula of symbols, counts and parentheses."""
    stack = [{}]
    for token in re.findall(r"[A-Z][a-z]?\d*|\(|\)\d*", formula):
        if token == "(":
            stack.append({})
        elif token.startswith(")"):
            group = stack.pop()
            times = int(token[1:] or 1)
            for symbol, n in group.items():
                stack[-1][symbol] = stack[-1].get(symbol, 0) + n * times
        else:
            symbol, n = re.match(r"([A-Z][a-z]?)(\d*)", token).groups()
            stack[-1][symbol] = stack[-1].get(symbol, 0) + int(n or 1)
    return stack[0]


def species(text):
    formula, _, charge = text.partition("^")
    if not charge:
        return counts(formula), 0
    size = int(charge[:-1] or 1)
    return counts(formula), size if charge.endswith("+") else -size


def written(coefficients, terms):
    return " + ".join(t if c == 1 else f"{c} {t}" for c, t in zip(coefficients, terms))


def matrix(equation):
    """The sides' species, and the element and charge rows, products negated."""
    left, right = (side.split(" + ") for side in equation.split(" = "))
    read = [(species(t), 1) for t in left] + [(species(t), -1) for t in right]
    symbols = sorted({s for (c, _), _ in read for s in c})
    rows = [[c.get(s, 0) * side for (c, _), side in read] for s in symbols]
    rows.append([q * side for (_, q), side in read])
    return left, right, sympy.Matrix(rows)


def balance(equation):
    """The equation with the smallest whole coefficients of the null space."""
    left, right, rows = matrix(equation)
    (vector,) = rows.nullspace()
    multiple = reduce(lambda a, b: a * b // gcd(a, b), [int(x.q) for x in vector])
    whole = [int(x * multiple) for x in vector]
    divisor = reduce(gcd, whole) * (1 if whole[0] > 0 else -1)
    whole = [w // divisor for w in whole]
    return written(whole[:len(left)], left) + " = " + written(whole[len(left):], right)


def main():
    chemical = sys.argv[1]
    failures = 0
    for equation in EQUATIONS:
        expected = balance(equation)
        run = subprocess.run([chemical, "--balance", equation], capture_output=True, text=True, timeout=60)
        if run.returncode != 0 or run.stdout.strip() != expected:
            failures += 1
            print(f"FAIL {equation}\n  sympy:    {expected}\n  chemical: {run.stdout.strip()!r} {run.stderr!r}",
                  file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(EQUATIONS)} equations balance as SymPy balances them")


if __name__ == "__main__":
    main()
