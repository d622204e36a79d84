#include "calc/exact_mass.h"

#include "platform/core/error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace pelorin {

namespace {

const ElementIsotopes& IsotopesFor(const ElementAmount& element) {
  const ElementIsotopes* isotopes = IsotopesOf(element.symbol);
  if (!isotopes)
    throw Error(ErrorCode::NoIsotopes, QStringLiteral("The isotope table holds no %1, which the element table does: "
                                                      "the exact masses and the pattern are unknown")
                                           .arg(element.symbol));
  return *isotopes;
}

}  // namespace

IsotopeFormula MatchIsotopes(const std::vector<ElementAmount>& composition) {
  IsotopeFormula formula;
  formula.reserve(composition.size());
  for (const ElementAmount& element : composition) formula.push_back({&IsotopesFor(element), element.amount});
  return formula;
}

double MonoisotopicMass(const IsotopeFormula& formula) {
  double mass = 0;
  for (const IsotopeAmount& part : formula) mass += part.amount * part.element->principal->mass;
  return mass;
}

double MonoisotopicMass(const std::vector<ElementAmount>& composition) {
  double mass = 0;
  for (const ElementAmount& element : composition) mass += element.amount * IsotopesFor(element).principal->mass;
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

void ThrowNotWholeAtoms(const IsotopeAmount& part) {
  if (part.amount < 0)
    throw Error(ErrorCode::NoPattern, QStringLiteral("A negative amount (%1 %2) has no isotope pattern")
                                          .arg(AmountText(part.amount), part.element->symbol.toString()));
  if (part.amount != std::floor(part.amount))
    throw Error(ErrorCode::NoPattern,
                QStringLiteral("A decimal amount (%1 %2) has no isotope pattern: isotopologues come in whole atoms")
                    .arg(AmountText(part.amount), part.element->symbol.toString()));
  // What the inline check refuses besides: a count beyond 2^53.
  throw Error(ErrorCode::NoPattern, QStringLiteral("%1 %2 are too many atoms for a pattern")
                                        .arg(AmountText(part.amount), part.element->symbol.toString()));
}

namespace {

// The likeliest counts of `n` atoms over isotopes of abundances p: from
// n × p rounded down, each atom left over goes where it raises the
// likelihood most; then one atom at a time moves from isotope i to j while
// that raises it (p_j k_i / (p_i (k_j + 1)) > 1). The multinomial is
// log-concave, so where no single move raises it the counts are the mode.
std::vector<double> LikeliestCounts(double n, std::span<const double> p) {
  std::vector<double> k(p.size());
  double left = n;
  for (std::size_t i = 0; i < p.size(); ++i) left -= k[i] = std::floor(n * p[i]);
  const auto gain = [&](std::size_t from, std::size_t to) { return p[to] * k[from] / (p[from] * (k[to] + 1)); };
  for (; left > 0; --left) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
      if (p[i] / (k[i] + 1) > p[best] / (k[best] + 1)) best = i;
    k[best] += 1;
  }
  // A few moves at most from where the rounding left it; the bound only
  // keeps rounding noise from going round in circles.
  for (int moves = 0; moves < 10000; ++moves) {
    std::size_t from = 0, to = 0;
    double bestGain = 1 + 1e-12;
    for (std::size_t i = 0; i < p.size(); ++i)
      for (std::size_t j = 0; j < p.size(); ++j)
        if (i != j && k[i] > 0 && p[i] > 0 && gain(i, j) > bestGain) {
          bestGain = gain(i, j);
          from = i;
          to = j;
        }
    if (from == to) break;
    k[from] -= 1;
    k[to] += 1;
  }
  return k;
}

}  // namespace

double MostAbundantMass(const IsotopeFormula& formula) {
  double mass = 0;
  for (const IsotopeAmount& part : formula) {
    CheckWholeAtoms(part);
    const std::vector<double> counts = LikeliestCounts(part.amount, part.element->abundances);
    for (std::size_t i = 0; i < counts.size(); ++i) mass += counts[i] * part.element->isotopes[i].mass;
  }
  return mass;
}

std::optional<QString> WhyNoIon(const std::vector<ElementAmount>& composition, const Adduct& adduct) {
  double atoms = 0;
  for (const ElementAmount& element : composition) atoms += element.amount * adduct.molecules;
  if (!(atoms > 0)) return QStringLiteral("%1 is no ion of the formula: it holds no atoms").arg(adduct.name);
  for (const Adduct::Part& part : adduct.parts) {
    if (part.count >= 0) continue;
    // Matched as the isotope table matches the table's symbols.
    double held = 0;
    for (const ElementAmount& present : composition)
      if (IsotopesOf(present.symbol) == part.element) held += present.amount * adduct.molecules;
    if (held < -part.count)
      return QStringLiteral("%1 takes away %2 %3, and the formula holds %4")
          .arg(adduct.name)
          .arg(-part.count)
          .arg(part.symbol, held > 0 ? QString::number(held) : QStringLiteral("none"));
  }
  for (const Adduct::Part& part : adduct.parts) atoms += part.count;
  if (!(atoms > 0)) return QStringLiteral("%1 leaves no atoms of the formula to carry the charge").arg(adduct.name);
  return std::nullopt;
}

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
