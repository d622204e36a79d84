#include "calc/exact_mass.h"

#include "platform/core/error.h"

#include <algorithm>
#include <cstdlib>

namespace pelorin {

IsotopeFormula MatchIsotopes(const std::vector<ElementAmount>& composition) {
  IsotopeFormula formula;
  formula.reserve(composition.size());
  for (const ElementAmount& element : composition) {
    const ElementIsotopes* isotopes = IsotopesOf(element.symbol);
    if (!isotopes)
      throw Error(ErrorCode::NoIsotopes,
                  QStringLiteral("The isotope table holds no %1, which the element table does: "
                                 "the exact masses and the pattern are unknown")
                      .arg(element.symbol));
    formula.push_back({isotopes, element.amount});
  }
  return formula;
}

double MonoisotopicMass(const IsotopeFormula& formula) {
  double mass = 0;
  for (const IsotopeAmount& part : formula) mass += part.amount * part.element->principal->mass;
  return mass;
}

double NominalMass(const IsotopeFormula& formula) {
  double mass = 0;
  for (const IsotopeAmount& part : formula) mass += part.amount * part.element->principal->massNumber;
  return mass;
}

namespace {

QString AmountText(double amount) { return QString::number(amount, 'g', 15); }

}  // namespace

IsotopeFormula WithAdduct(IsotopeFormula formula, const Adduct& adduct) {
  bool atoms = false;
  for (IsotopeAmount& present : formula) {
    present.amount *= adduct.molecules;
    atoms = atoms || present.amount > 0;
  }
  if (!atoms)
    throw Error(ErrorCode::NoIon, QStringLiteral("%1 of a formula of no atoms is no ion").arg(adduct.name));
  for (const Adduct::Part& part : adduct.parts) {
    IsotopeAmount* found = nullptr;
    for (IsotopeAmount& present : formula)
      if (present.element == part.element) found = &present;
    const double held = found ? found->amount : 0;
    if (held + part.count < 0)
      throw Error(ErrorCode::NoIon, QStringLiteral("%1 takes away %2 %3, and the formula holds %4 %3: "
                                                   "it lacks the atoms of this ion")
                                        .arg(adduct.name, AmountText(-part.count), part.symbol, AmountText(held)));
    if (found) found->amount += part.count;
    else formula.push_back({part.element, double(part.count)});
  }
  if (std::none_of(formula.begin(), formula.end(), [](const IsotopeAmount& part) { return part.amount > 0; }))
    throw Error(ErrorCode::NoIon, QStringLiteral("%1 leaves no atoms to carry the charge").arg(adduct.name));
  CheckElectrons(formula, adduct.charge, adduct.name);
  return formula;
}

void CheckElectrons(const IsotopeFormula& atoms, int charge, QStringView ion) {
  double electrons = 0;
  for (const IsotopeAmount& part : atoms) electrons += part.amount * part.element->isotopes[0].atomicNumber;
  if (charge > electrons)
    throw Error(ErrorCode::NoIon, QStringLiteral("%1 takes %2 electrons, and its atoms have %3")
                                      .arg(ion.toString())
                                      .arg(charge)
                                      .arg(AmountText(electrons)));
}

double IonMass(double mass, int charge) { return mass - charge * kElectronMass; }

double MassToCharge(double mass, int charge) { return IonMass(mass, charge) / std::abs(charge); }

double MassToCharge(double mass, const Adduct& adduct) { return MassToCharge(mass, adduct.charge); }

double MonoisotopicMassToCharge(const IsotopeFormula& formula, const Adduct& adduct) {
  return MassToCharge(MonoisotopicMass(WithAdduct(formula, adduct)), adduct);
}

}  // namespace pelorin
