#pragma once

#include <QStringView>

#include <span>

namespace pelorin {

// The mass of the electron in u (CODATA 2018): ions gain or lose it.
inline constexpr double kElectronMass = 5.48579909065e-4;

// One row of the built-in isotope table, built from data/isotopes.csv by
// data/make_isotope_rows.cpp.
struct IsotopeRow {
  int atomicNumber = 0;
  const char16_t* symbol = nullptr;
  int massNumber = 0;
  double mass = 0;          // relative atomic mass (AME 2020)
  double composition = -1;  // isotopic composition (amount fraction); -1 where none is known
  bool stable = false;      // no decay observed
};

// The isotopes an element symbol stands for in the exact figures: an
// element's isotopes of natural composition, or the one isotope its weight
// names where it has none (technetium-97), or hydrogen-2 alone for D.
struct ElementIsotopes {
  QStringView symbol;                   // as the isotope table writes it
  std::span<const IsotopeRow> isotopes; // by mass number
  std::span<const double> abundances;   // of each isotope, adding up to 1
  const IsotopeRow* principal = nullptr;  // the most abundant: its mass is the monoisotopic one
};

// The isotopes of `symbol`, matched without regard to case, as the element
// table matches symbols; D and T stand for pure hydrogen-2 and hydrogen-3.
// Null for a symbol the isotope table does not hold.
const ElementIsotopes* IsotopesOf(QStringView symbol);

// One nuclide alone, as a label names it ([13C], [235U]): the row of
// `symbol` (matched without regard to case) and `massNumber`, radioactive
// ones included, as an element of that one isotope. Null for a nuclide the
// isotope table does not hold.
const ElementIsotopes* NuclideOf(QStringView symbol, int massNumber);

// Every row, in the order of isotopes.csv.
std::span<const IsotopeRow> IsotopeRows();

}  // namespace pelorin
