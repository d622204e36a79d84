#pragma once

#include "calc/isotope_table.h"

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace pelorin {

// An ion of a formula M as mass spectrometrists write it, [nM ± formula ± …]z±:
// n molecules of M, what joins them or leaves them, and the charge. The
// electrons that make the charge are counted in its mass (exact_mass.h).
struct Adduct {
  struct Part {
    const ElementIsotopes* element = nullptr;
    QString symbol;  // as the isotope table writes it: "Na", "D"
    int count = 0;   // negative for what leaves: -1 H in [M-H]-
  };
  QString name;       // as written: "[M+Na]+"
  int molecules = 1;  // the n of [2M+Na]+
  // What joins or leaves, each element once, in the order written; the
  // terms of [M+CH3CN+H]+ come to C2 H4 N.
  std::vector<Part> parts;
  int charge = 0;  // +1, -2; never 0
};

// Bounds of the notation: an ion of more terms, or of a number past
// kMostInAdduct (a multiplier, a count, a subscript, a charge), is
// refused rather than weighed.
inline constexpr int kMostAdductTerms = 8;
inline constexpr int kMostInAdduct = 100;

// Reads `text` (white space around it ignored): "[M+H]+", "[2M+Na]+",
// "[M-H2O+H]+", "[M+3H]3+", "[M-2H]2-", with "−" for "-" and superscript
// charges ("[M+H]⁺", "[M-2H]²⁻") accepted. Element symbols are written as
// chemists write them, a capital and its small letters, and must be in the
// isotope table (D and T included). Raises NoIon naming what is wrong.
Adduct ParseAdduct(QStringView text);

// The ions a user is offered to choose from, in that order: those most
// seen in positive and then in negative mode.
std::span<const Adduct> KnownAdducts();

}  // namespace pelorin
