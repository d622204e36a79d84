#include "calc/weighed_mass.h"

#include "platform/core/error.h"

#include <algorithm>
#include <cstdlib>

namespace pelorin {

std::optional<MassKind> MassKindNamed(QStringView name) {
  if (name == u"average") return MassKind::Average;
  if (name == u"monoisotopic") return MassKind::Monoisotopic;
  if (name == u"nominal") return MassKind::Nominal;
  if (name == u"most-abundant") return MassKind::MostAbundant;
  if (name == u"molar") return MassKind::Molar;
  return std::nullopt;
}

namespace {

// The mass of n × M, weighing `mass` a molecule, and the adduct's atoms
// weighed by the element table.
double AverageMassOfAtoms(const FormulaDetails& details, double mass, const Adduct& adduct,
                          const ElementTable& table) {
  // Whether the formula can make the ion (the atoms it must give up, the
  // electrons) is the exact figures' question, asked of every element the
  // isotope table knows.
  if (std::all_of(details.composition.begin(), details.composition.end(),
                  [](const ElementAmount& element) { return IsotopesOf(element.symbol) != nullptr; }))
    WithAdduct(MatchIsotopes(details.composition), adduct);
  mass *= adduct.molecules;
  for (const Adduct::Part& part : adduct.parts) {
    const double atomicWeight = table.AtomicWeightBySymbol(QStringView(part.symbol));
    if (atomicWeight == 0)
      throw Error(ErrorCode::NoIon, QStringLiteral("The element table holds no %1, which %2 needs")
                                        .arg(part.symbol, adduct.name));
    mass += part.count * atomicWeight;
  }
  // The chemist's reading may hold fewer atoms than the rules' (a label
  // read as a count of none): nothing may be left to carry the charge.
  if (!(mass > 0))
    throw Error(ErrorCode::NoIon, QStringLiteral("%1 leaves no atoms of the formula to carry the charge").arg(adduct.name));
  return mass;
}

}  // namespace

void CheckNoAdductOnIon(const std::optional<ChemistFormula>& chemist, const Adduct* adduct) {
  if (chemist && chemist->charge != 0 && adduct)
    throw Error(ErrorCode::NoIon, QStringLiteral("The formula is an ion already (charge %1): the adduct %2 "
                                                 "makes an ion of a neutral formula")
                                      .arg(SuperscriptCharge(chemist->charge), adduct->name));
}

double WeighedMass(const FormulaDetails& details, const std::optional<ChemistFormula>& chemist, MassKind kind,
                   const Adduct* adduct, const ElementTable& table) {
  if (kind == MassKind::Average) {
    if (!adduct) return details.weight;
    CheckNoAdductOnIon(chemist, adduct);
    return MassToCharge(AverageMassOfAtoms(details, details.weight, *adduct, table), *adduct);
  }
  CheckNoAdductOnIon(chemist, adduct);
  if (kind == MassKind::Molar) {
    const double molar = chemist ? chemist->MolarMass() : details.weight;
    if (!adduct) return molar;
    return MassToCharge(AverageMassOfAtoms(details, molar, *adduct, table), *adduct);
  }
  // The batch weigher's most usual exact figure, with no list of isotopes made.
  if (kind == MassKind::Monoisotopic && !adduct && !chemist) return IonMass(MonoisotopicMass(details.composition), 0);
  const IsotopeFormula formula = chemist ? chemist->Isotopes() : MatchIsotopes(details.composition);
  const int charge = chemist ? chemist->charge : 0;
  switch (kind) {
    case MassKind::Monoisotopic:
      return adduct ? MonoisotopicMassToCharge(formula, *adduct) : IonMass(MonoisotopicMass(formula), charge);
    case MassKind::MostAbundant:
      return adduct ? MassToCharge(MostAbundantMass(WithAdduct(formula, *adduct)), *adduct)
                    : IonMass(MostAbundantMass(formula), charge);
    case MassKind::Nominal:
      // Whole mass numbers: no electron in them.
      return adduct ? NominalMass(WithAdduct(formula, *adduct)) / std::abs(adduct->charge) : NominalMass(formula);
    case MassKind::Average:
    case MassKind::Molar: break;
  }
  return details.weight;
}

}  // namespace pelorin
