#include "calc/weighed_mass.h"

#include "platform/core/error.h"

#include <algorithm>
#include <cstdlib>

namespace pelorin {

std::optional<MassKind> MassKindNamed(QStringView name) {
  if (name == u"average") return MassKind::Average;
  if (name == u"monoisotopic") return MassKind::Monoisotopic;
  if (name == u"nominal") return MassKind::Nominal;
  return std::nullopt;
}

namespace {

double AverageMassOfAtoms(const FormulaDetails& details, const Adduct& adduct, const ElementTable& table) {
  // Whether the formula can make the ion (the atoms it must give up, the
  // electrons) is the exact figures' question, asked of every element the
  // isotope table knows.
  if (std::all_of(details.composition.begin(), details.composition.end(),
                  [](const ElementAmount& element) { return IsotopesOf(element.symbol) != nullptr; }))
    WithAdduct(MatchIsotopes(details.composition), adduct);
  double mass = adduct.molecules * details.weight;
  for (const Adduct::Part& part : adduct.parts) {
    const double atomicWeight = table.AtomicWeightBySymbol(QStringView(part.symbol));
    if (atomicWeight == 0)
      throw Error(ErrorCode::NoIon, QStringLiteral("The element table holds no %1, which %2 needs")
                                        .arg(part.symbol, adduct.name));
    mass += part.count * atomicWeight;
  }
  return mass;
}

}  // namespace

double WeighedMass(const FormulaDetails& details, MassKind kind, const Adduct* adduct, const ElementTable& table) {
  switch (kind) {
    case MassKind::Average:
      if (!adduct) return details.weight;
      return MassToCharge(AverageMassOfAtoms(details, *adduct, table), *adduct);
    case MassKind::Monoisotopic: {
      const IsotopeFormula formula = MatchIsotopes(details.composition);
      return adduct ? MonoisotopicMassToCharge(formula, *adduct) : MonoisotopicMass(formula);
    }
    case MassKind::Nominal: {
      const IsotopeFormula formula = MatchIsotopes(details.composition);
      // Whole mass numbers: no electron in them.
      return adduct ? NominalMass(WithAdduct(formula, *adduct)) / std::abs(adduct->charge) : NominalMass(formula);
    }
  }
  return details.weight;
}

}  // namespace pelorin
