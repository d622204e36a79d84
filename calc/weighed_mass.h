#pragma once

#include "calc/exact_mass.h"
#include "calc/formula_details.h"
#include "elements/element_table.h"

#include <QStringView>

#include <optional>

namespace pelorin {

// Which mass `chemical --weigh --mass` gives.
enum class MassKind { Average, Monoisotopic, Nominal };

// "average", "monoisotopic" or "nominal"; none for anything else.
std::optional<MassKind> MassKindNamed(QStringView name);

// The mass of the formula `details` read, of the kind asked for: the weight
// of the element table, the monoisotopic or the nominal mass; with an
// adduct, the m/z of that ion (for the average mass, the adduct's atoms
// weighed by the same table, which raises NoIon where it lacks one). The
// exact masses raise what MatchIsotopes raises.
double WeighedMass(const FormulaDetails& details, MassKind kind, const Adduct* adduct, const ElementTable& table);

}  // namespace pelorin
