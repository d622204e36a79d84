#include "calc/exact_mass.h"

#include "platform/core/error.h"

#include <QStringList>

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

constexpr Adduct::Part kH[] = {{u"H", 1}};
constexpr Adduct::Part kTwoH[] = {{u"H", 2}};
constexpr Adduct::Part kLessH[] = {{u"H", -1}};
constexpr Adduct::Part kNa[] = {{u"Na", 1}};
constexpr Adduct::Part kK[] = {{u"K", 1}};
constexpr Adduct::Part kNH4[] = {{u"N", 1}, {u"H", 4}};
constexpr Adduct::Part kCl[] = {{u"Cl", 1}};

constexpr Adduct kAdducts[] = {
    {u"[M]+", {}, 1},          {u"[M+H]+", kH, 1},    {u"[M+Na]+", kNa, 1},  {u"[M+K]+", kK, 1},
    {u"[M+NH4]+", kNH4, 1},    {u"[M+2H]2+", kTwoH, 2}, {u"[M]-", {}, -1},     {u"[M-H]-", kLessH, -1},
    {u"[M+Cl]-", kCl, -1},     {u"[M]2-", {}, -2},
};

}  // namespace

std::span<const Adduct> KnownAdducts() { return kAdducts; }

const Adduct& FindAdduct(QStringView name) {
  QStringList known;
  for (const Adduct& adduct : kAdducts) {
    if (name == QStringView(adduct.name)) return adduct;
    known << QString::fromUtf16(adduct.name);
  }
  throw Error(ErrorCode::NoIon,
              QStringLiteral("Unknown adduct '%1'; the known ones are %2").arg(name.toString(), known.join(u' ')));
}

std::optional<QString> WhyNoIon(const std::vector<ElementAmount>& composition, const Adduct& adduct) {
  const QString ion = QString::fromUtf16(adduct.name);
  double atoms = 0;
  for (const ElementAmount& element : composition) atoms += element.amount;
  if (!(atoms > 0)) return QStringLiteral("%1 is no ion of the formula: it holds no atoms").arg(ion);
  for (const Adduct::Part& part : adduct.parts) {
    if (part.count >= 0) continue;
    // Matched as the isotope table matches the table's symbols.
    const ElementIsotopes* element = IsotopesOf(QStringView(part.symbol));
    double held = 0;
    for (const ElementAmount& present : composition)
      if (IsotopesOf(present.symbol) == element) held += present.amount;
    if (held < -part.count)
      return QStringLiteral("%1 takes away %2 %3, and the formula holds %4")
          .arg(ion)
          .arg(-part.count)
          .arg(QString::fromUtf16(part.symbol), held > 0 ? QString::number(held) : QStringLiteral("none"));
  }
  for (const Adduct::Part& part : adduct.parts) atoms += part.count;
  if (!(atoms > 0)) return QStringLiteral("%1 leaves no atoms of the formula to carry the charge").arg(ion);
  return std::nullopt;
}

IsotopeFormula WithAdduct(IsotopeFormula formula, const Adduct& adduct) {
  for (const Adduct::Part& part : adduct.parts) {
    const ElementIsotopes* element = IsotopesOf(QStringView(part.symbol));
    IsotopeAmount* found = nullptr;
    for (IsotopeAmount& present : formula)
      if (present.element == element) found = &present;
    if (found) found->amount += part.count;
    else formula.push_back({element, double(part.count)});
  }
  return formula;
}

double MassToCharge(double mass, const Adduct& adduct) {
  if (!(mass > 0))
    throw Error(ErrorCode::NoIon, QStringLiteral("%1 of a formula of no mass has no atoms to carry the charge")
                                      .arg(QString::fromUtf16(adduct.name)));
  return (mass - adduct.charge * kElectronMass) / std::abs(adduct.charge);
}

double MonoisotopicMassToCharge(const IsotopeFormula& formula, const Adduct& adduct) {
  return MassToCharge(MonoisotopicMass(WithAdduct(formula, adduct)), adduct);
}

}  // namespace pelorin
