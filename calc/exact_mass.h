#pragma once

#include "calc/formula_details.h"
#include "calc/ion_notation.h"
#include "calc/isotope_table.h"

#include <QStringView>

#include <cstdint>
#include <optional>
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
// The same of MatchIsotopes(composition), with its errors, and no list made.
double MonoisotopicMass(const std::vector<ElementAmount>& composition);
// Σ amount × that isotope's mass number.
double NominalMass(const IsotopeFormula& formula);

// NoPattern unless `part` counts whole atoms, at most 2^53 of them (a
// double holds such counts exactly): isotopologues come in whole atoms.
// Inline, as nearly every part passes: a call for each part of each
// pattern showed in its profile; ThrowNotWholeAtoms says why one fails.
[[noreturn, gnu::cold]] void ThrowNotWholeAtoms(const IsotopeAmount& part);
inline void CheckWholeAtoms(const IsotopeAmount& part) {
  constexpr double kMostAtoms = 9007199254740992.0;
  // Within 0 and 2^53 the count converts to an integer and back exactly
  // when it is whole; NaN fails the first test.
  if (!(part.amount >= 0 && part.amount <= kMostAtoms && double(int64_t(part.amount)) == part.amount)) [[unlikely]]
    ThrowNotWholeAtoms(part);
}

// The mass of the most abundant isotopologue: for each element the
// likeliest counts of its isotopes (the mode of their multinomial
// distribution), the masses of those isotopes added up. Raises what
// CheckWholeAtoms raises.
double MostAbundantMass(const IsotopeFormula& formula);

// Why `adduct` cannot be formed of the formula whose elements are
// `composition`: it holds no atoms at all ([M+H]+ of nothing is a bare
// proton, no ion of a molecule), fewer atoms of an element in its n
// molecules than the ion takes away ([M-H]- of NaCl), or no atoms left
// once it has ([M-H]- of H); none when it can be.
std::optional<QString> WhyNoIon(const std::vector<ElementAmount>& composition, const Adduct& adduct);

// n × M with the adduct's atoms added or taken away, an element M lacks
// coming last: the atoms of the ion. NoIon, naming what is wrong, for an M
// of no atoms, for an adduct that takes away more of an element than n × M
// holds, and for a charge beyond the ion's electrons.
IsotopeFormula WithAdduct(IsotopeFormula formula, const Adduct& adduct);
// NoIon, naming `ion`, where a positive `charge` takes more electrons than
// the atoms have (Σ amount × atomic number): [M]3+ of H.
void CheckElectrons(const IsotopeFormula& atoms, int charge, QStringView ion);
// The mass of an ion of charge `charge` whose atoms weigh `mass`: they less
// `charge` electrons (a negative charge adds them).
double IonMass(double mass, int charge);
// m/z of an ion whose atoms weigh `mass`: IonMass / |charge|.
double MassToCharge(double mass, int charge);
double MassToCharge(double mass, const Adduct& adduct);
// The m/z of the monoisotopic peak of the ion `adduct` of `formula`.
double MonoisotopicMassToCharge(const IsotopeFormula& formula, const Adduct& adduct);

}  // namespace pelorin
