#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <utility>
#include <vector>

namespace pelorin {

// One species of an equation as typed, with what the balancing reads of it.
struct EquationSpecies {
  QString text;     // as typed, without a coefficient: "MnO4^-", "H2O(l)"
  QString formula;  // what is weighed: "MnO4", "H2O"
  int charge = 0;   // -1 for MnO4^-, +2 for Fe^2+ or Fe²⁺
  bool electron = false;  // "e^-" or "e⁻": a charge with no atoms
};

struct ChemicalEquation {
  std::vector<EquationSpecies> reactants, products;
  QString arrow;  // "=" or "→" as typed ("->" is written "→")
};

// Reads an equation: species joined by " + ", the sides by "=", "→" or
// "->". A species may carry a coefficient, which the balancing replaces
// ("2 H2" or "2H2"), a charge behind "^" ("Fe^3+", "MnO4^-", "SO4^2-") or
// in superscripts ("Fe³⁺"), and a state ("(aq)", "(s)", "(l)", "(g)"),
// which is kept in the text and not weighed. Raises ErrorCode::BadEquation
// naming what is wrong: no arrow, more than one, an empty side or species,
// a bare charge whose digits could be a count ("Fe3+": write Fe^3+).
ChemicalEquation ReadEquation(QStringView text);

// What a weighing read of one species: each element's symbol and amount.
using SpeciesComposition = std::vector<std::pair<QString, double>>;

// The smallest whole coefficients, reactants then products, that balance
// every element and, where a species is charged, the charge. `compositions`
// holds one per species in the same order (an electron's is empty).
//
// The method is exact: the amounts (whole, or decimals such as 0.5) become
// fractions, and the coefficients span the null space of the element ×
// species matrix, found by Gaussian elimination over the rationals. Raises
// ErrorCode::BadEquation with the reason where there is no one answer: an
// element on one side only, a species with no atoms or charge, no balance
// at all, a species that must be left out or move to the other side, or
// several independent ways to balance (two reactions in one).
std::vector<int64_t> BalanceEquation(const ChemicalEquation& equation,
                                     const std::vector<SpeciesComposition>& compositions);

// The equation with its coefficients, a coefficient of 1 left out:
// "C3H8 + 5 O2 = 3 CO2 + 4 H2O".
QString BalancedEquationText(const ChemicalEquation& equation, const std::vector<int64_t>& coefficients);

}  // namespace pelorin
