#pragma once

#include "calc/exact_mass.h"
#include "calc/formula_hints.h"
#include "elements/element_table.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace pelorin {

// A formula as a chemist means it, for the exact figures only (the weight
// keeps the rules' reading): isotope labels and a charge read as such.
struct ChemistFormula {
  // One element or labelled nuclide, in order of first appearance.
  struct Atom {
    QString symbol;  // as the element table stores it ("C"), or the label as written ("[13C]", "D")
    const ElementIsotopes* isotopes = nullptr;  // null where the isotope table lacks the element
    bool label = false;
    double weight = 0;  // the element table's weight, or the nuclide's mass for a label
    double amount = 0;
  };
  std::vector<Atom> atoms;
  int charge = 0;  // +1 for NH4+, -2 for SO4^2-

  bool Labelled() const;
  // Every atom matched with the isotope table, a label as its one nuclide;
  // NoIsotopes naming the first element the isotope table lacks.
  IsotopeFormula Isotopes() const;
  // What a chemist weighs out: labelled atoms at their nuclides' masses, the
  // rest at the element table's weights, less the electrons of the charge.
  double MolarMass() const;
};

// The readings of `text` that differ from the rules':
//   labels: a mass number and a symbol in square brackets with a count
//     behind them ([13C]6H12O6, C6[2H]12O6, [2H]2O), a superscript mass
//     number (¹³CO2), D and T; any nuclide of the isotope table;
//   a charge at the end: a bare sign (NH4+, digits before it stay a
//     subscript, so Fe3+ is Fe3 with 1+), a caret with the magnitude
//     (SO4^2-, Fe^3+), a closing bracket with the magnitude ([Fe(CN)6]3-),
//     or superscripts (SO₄²⁻); subscript digits (SO₄) count as digits.
// Everything else reads as the rules read it: the element table's symbols,
// brackets, coefficients, subscripts, "･" and "+" between terms, other
// characters skipped. None when the text holds no label and no charge:
// then the rules' reading is the chemist's too.
// Raises NoIsotopes for a label of a nuclide the isotope table lacks
// ([99C]), NoIon for a charge of 0 or one beyond the atoms' electrons, and
// what the element table raises.
std::optional<ChemistFormula> ReadAsChemist(QStringView text, const ElementTable& table);

// The charge written as a chemist writes it: "2−" as "²⁻", "+" as "⁺".
QString SuperscriptCharge(int charge);

// The hint that the exact figures read `text` as a chemist means it, with
// what they give; none where the chemist reads it as the rules do, or
// cannot read it (its figures say why). `text` is as written: with its
// brackets rewritten, [13C] is a group.
// A bare sign behind a count likely meant a charge: Fe3+ the ion Fe³⁺.
std::optional<FormulaHint> ChemistReadingHint(QStringView text, const ElementTable& table);

}  // namespace pelorin
