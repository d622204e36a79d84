#pragma once

#include "calc/formula_details.h"
#include "calc/isotope_table.h"

#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace pelorin {

// An element of a formula with its isotopes: what the exact figures read.
struct IsotopeAmount {
  const ElementIsotopes* element = nullptr;
  double amount = 0;
};
using IsotopeFormula = std::vector<IsotopeAmount>;

// The composition's elements matched with the isotope table by symbol.
// Raises NoIsotopes naming the first symbol the isotope table does not hold
// (a row of the user's own): its exact figures are unknown.
IsotopeFormula MatchIsotopes(const std::vector<ElementAmount>& composition);

// Σ amount × the mass of each element's most abundant isotope (of its one
// isotope, where it has no natural composition).
double MonoisotopicMass(const IsotopeFormula& formula);
// Σ amount × that isotope's mass number.
double NominalMass(const IsotopeFormula& formula);

// An ion of a formula M: what joins M or leaves it, and the charge. The
// electrons that make the charge are counted in its mass.
struct Adduct {
  struct Part {
    const char16_t* symbol;
    int count;  // negative for what leaves M: -1 H in [M-H]-
  };
  const char16_t* name;  // "[M+Na]+"
  std::span<const Part> parts;
  int charge;  // +1, -2
};

// The ions we know, in the order they are listed to users.
std::span<const Adduct> KnownAdducts();
// The ion named `name` exactly as KnownAdducts writes it ("[M+H]+"); NoIon,
// whose message lists the known ones, for any other name.
const Adduct& FindAdduct(QStringView name);

// Why `adduct` cannot be formed of the formula whose elements are
// `composition`: it holds no atoms at all ([M+H]+ of nothing is a bare
// proton, no ion of a molecule), fewer atoms of an element than the ion
// takes away ([M-H]- of NaCl), or no atoms left once it has ([M-H]- of H);
// none when it can be.
std::optional<QString> WhyNoIon(const std::vector<ElementAmount>& composition, const Adduct& adduct);

// M with the adduct's atoms added or taken away: an element M lacks comes
// last; an element M holds too few of goes below 0 (which only a pattern
// refuses).
IsotopeFormula WithAdduct(IsotopeFormula formula, const Adduct& adduct);
// m/z of an ion of mass `mass` (the mass of its atoms, as WithAdduct gives
// them): (mass - charge × electron) / |charge|, always positive. NoIon when
// the ion has no mass of atoms to carry the charge ([M]+ of an empty formula).
double MassToCharge(double mass, const Adduct& adduct);
// The m/z of the monoisotopic peak of the ion `adduct` of `formula`.
double MonoisotopicMassToCharge(const IsotopeFormula& formula, const Adduct& adduct);

}  // namespace pelorin
