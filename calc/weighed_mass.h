#pragma once

#include "calc/chemist_reading.h"
#include "calc/exact_mass.h"
#include "calc/formula_details.h"
#include "elements/element_table.h"

#include <QStringView>

#include <optional>

namespace pelorin {

// Which mass a weighing gives, and `chemical --weigh --mass` names.
enum class MassKind {
  Average,       // the weight of the element table, by the rules
  Monoisotopic,  // of the most abundant isotope of each element
  Nominal,       // of their mass numbers
  MostAbundant,  // of the most abundant isotopologue
  Molar,         // labelled atoms at their nuclides' masses, the rest at the table's weights
};

// "average", "monoisotopic", "nominal", "most-abundant" or "molar"; none
// for anything else.
std::optional<MassKind> MassKindNamed(QStringView name);

// The mass of the formula `details` read, of the kind asked for; with an
// adduct, the m/z of that ion (for the average and the molar mass, the
// adduct's atoms weighed by the same table, which raises NoIon where it
// lacks one). Every kind but the average reads the formula as `chemist`
// has it where it differs from the rules' reading (labels, a charge): a
// charged formula's mass is its ion's, electrons counted, not divided by
// the charge, and an adduct on it is refused with NoIon. The exact masses
// raise what MatchIsotopes raises.
double WeighedMass(const FormulaDetails& details, const std::optional<ChemistFormula>& chemist, MassKind kind,
                   const Adduct* adduct, const ElementTable& table);

// NoIon where `chemist` is charged and an adduct is asked of it: an
// adduct makes an ion of a neutral formula.
void CheckNoAdductOnIon(const std::optional<ChemistFormula>& chemist, const Adduct* adduct);

}  // namespace pelorin
