#include "calc/weighed_mass.h"

#include "platform/core/error.h"

#include <cstdlib>

namespace pelorin {

std::optional<MassKind> MassKindNamed(QStringView name) {
  if (name == u"average") return MassKind::Average;
  if (name == u"monoisotopic") return MassKind::Monoisotopic;
  if (name == u"nominal") return MassKind::Nominal;
  return std::nullopt;
}

namespace {

double AverageMassOfAtoms(double weight, const Adduct& adduct, const ElementTable& table) {
  double mass = weight;
  for (const Adduct::Part& part : adduct.parts) {
    const double atomicWeight = table.AtomicWeightBySymbol(QStringView(part.symbol));
    if (atomicWeight == 0)
      throw Error(ErrorCode::NoIon, QStringLiteral("The element table holds no %1, which %2 needs")
                                        .arg(QString::fromUtf16(part.symbol), QString::fromUtf16(adduct.name)));
    mass += part.count * atomicWeight;
  }
  return mass;
}

}  // namespace

double WeighedMass(const FormulaDetails& details, MassKind kind, const Adduct* adduct, const ElementTable& table) {
  switch (kind) {
    case MassKind::Average:
      if (!adduct) return details.weight;
      return MassToCharge(AverageMassOfAtoms(details.weight, *adduct, table), *adduct);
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
