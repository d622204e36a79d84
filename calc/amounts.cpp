#include "calc/amounts.h"

#include "calc/molar_powers.h"
#include "platform/core/error.h"

#include <cmath>

namespace pelorin {

namespace {

[[noreturn]] void Refuse(const QString& message) { throw Error(ErrorCode::BadQuantity, message); }

// The two molar masses a figure may hold: the whole's and the anhydrous part's.
constexpr size_t kWhole = 0, kAnhydrous = 1;

class Sheet {
 public:
  explicit Sheet(std::vector<MolarMass> masses) : masses_(std::move(masses)) {}

  void Add(const char* name, const MolarPowered& figure, Dimension dimension) {
    figures_.push_back({QString::fromLatin1(name), figure.value, dimension, figure.Uncertainty(masses_)});
  }
  std::vector<BenchFigure> Take() { return std::move(figures_); }

 private:
  std::vector<MolarMass> masses_;
  std::vector<BenchFigure> figures_;
};

}  // namespace

std::optional<double> MolarPowered::Uncertainty(const std::vector<MolarMass>& masses) const {
  double relative = 0;
  for (const auto& [index, power] : powers) {
    const MolarMass& mass = masses.at(index);
    if (!mass.uncertainty) return std::nullopt;
    relative = std::hypot(relative, power * *mass.uncertainty / mass.value);
  }
  return std::abs(value) * relative;
}

std::vector<BenchFigure> Amounts(const MolarMass& molarMass, const AmountQuery& query) {
  if (!(molarMass.value > 0))
    Refuse(QStringLiteral("A molar mass of %1 g/mol weighs no amount").arg(BenchNumberText(molarMass.value)));
  if (query.anhydrous && !(query.anhydrous->value > 0))
    Refuse(QStringLiteral("The anhydrous part weighs %1 g/mol, which is no part of a formula")
               .arg(BenchNumberText(query.anhydrous->value)));
  const double M = molarMass.value;
  const int sources = int(query.mass.has_value()) + int(query.moles.has_value()) + int(query.molarity.has_value());
  if (sources > 1)
    Refuse(QStringLiteral("Give one of the mass, the amount and the molarity; they are %1 ways to one amount")
               .arg(sources));
  if (query.molarity && !query.volume) Refuse(QStringLiteral("A molarity gives an amount only with a volume"));
  const bool liquid = sources == 0 && query.volume && query.density;
  if (sources == 0 && !liquid) {
    if (query.volume) Refuse(QStringLiteral("A volume gives an amount only with a density or a molarity"));
    Refuse(QStringLiteral("Give a mass, an amount, a molarity with a volume, or a volume with a density"));
  }

  std::vector<MolarMass> masses{molarMass};
  if (query.anhydrous) masses.push_back(*query.anhydrous);
  Sheet sheet(masses);
  MolarPowered amount, mass;
  if (query.mass) {
    mass = {*query.mass};
    amount = mass.Times(1 / M, kWhole, -1);
    sheet.Add("amount", amount, Dimension::Amount);
  } else if (query.moles || query.molarity) {
    amount = {query.moles ? *query.moles : *query.molarity * *query.volume};
    if (query.molarity) sheet.Add("amount", amount, Dimension::Amount);
    mass = amount.Times(M, kWhole, 1);
    sheet.Add("mass", mass, Dimension::Mass);
  } else {
    mass = {*query.density * 1000 * *query.volume};
    amount = mass.Times(1 / M, kWhole, -1);
    sheet.Add("amount", amount, Dimension::Amount);
    sheet.Add("mass", mass, Dimension::Mass);
  }
  sheet.Add("entities", amount.Times(kAvogadro), Dimension::Count);
  // Beside a mass or an amount, a density alone is the pure liquid's.
  if (query.density && !query.volume && !query.molarity)
    sheet.Add("volume", mass.Times(1 / (*query.density * 1000)), Dimension::Volume);
  if (query.volume && !liquid) {
    if (!query.molarity) sheet.Add("molarity", amount.Times(1 / *query.volume), Dimension::Molarity);
    if (query.density) {
      const MolarPowered fraction = mass.Times(1 / (*query.density * 1000 * *query.volume));
      if (fraction.value > 1)
        Refuse(QStringLiteral("The solute would weigh %1 of its solution; check the density")
                   .arg(QuantityText(fraction.value * 100, Dimension::Percent)));
      sheet.Add("mass fraction", fraction.Times(100), Dimension::Percent);
      sheet.Add("ppm", fraction.Times(1e6), Dimension::Ppm);
    }
  }
  if (query.anhydrous) {
    const double A = query.anhydrous->value;
    if (A > M)
      Refuse(QStringLiteral("The anhydrous part weighs %1 g/mol, more than the whole's %2 g/mol")
                 .arg(BenchNumberText(A), BenchNumberText(M)));
    sheet.Add("anhydrous mass", amount.Times(A, kAnhydrous, 1), Dimension::Mass);
    sheet.Add("anhydrous fraction", MolarPowered{100 * A / M, {{kWhole, -1}, {kAnhydrous, 1}}}, Dimension::Percent);
  }
  return sheet.Take();
}

Dilution Dilute(const Dilution& known) {
  const int given = int(known.c1.has_value()) + int(known.v1.has_value()) + int(known.c2.has_value()) +
                    int(known.v2.has_value());
  if (given != 3)
    Refuse(QStringLiteral("A dilution needs three of C1, V1, C2 and V2, and %1 are given").arg(given));
  for (const auto& value : {known.c1, known.v1, known.c2, known.v2})
    if (value && !(*value > 0)) Refuse(QStringLiteral("Every concentration and volume of a dilution must be above 0"));
  Dilution out = known;
  if (!out.c1) out.c1 = *out.c2 * *out.v2 / *out.v1;
  else if (!out.v1) out.v1 = *out.c2 * *out.v2 / *out.c1;
  else if (!out.c2) out.c2 = *out.c1 * *out.v1 / *out.v2;
  else out.v2 = *out.c1 * *out.v1 / *out.c2;
  if (*out.c2 > *out.c1 * (1 + 1e-12))
    Refuse(QStringLiteral("C2 above C1 (V2 below V1) would concentrate the solution, not dilute it"));
  return out;
}

TypedDilution ReadDilution(const QString (&typed)[4], const QString (&names)[4]) {
  TypedDilution out;
  std::optional<double>* fields[4] = {&out.values.c1, &out.values.v1, &out.values.c2, &out.values.v2};
  std::optional<Dimension> kind;
  for (int i = 0; i < 4; ++i) {
    if (typed[i].trimmed().isEmpty()) continue;
    const bool volume = i % 2 == 1;
    Dimension dimension = Dimension::Volume;
    if (!volume) {
      dimension = ReadQuantity(typed[i]).dimension == Dimension::Density ? Dimension::Density : Dimension::Molarity;
      if (kind && *kind != dimension)
        Refuse(QStringLiteral("C1 and C2 must both be molar or both by mass, and are \"%1\" and \"%2\"")
                   .arg(typed[0].trimmed(), typed[2].trimmed()));
      kind = dimension;
    }
    *fields[i] = ReadQuantity(typed[i], dimension, names[i]).value;
  }
  out.concentration = kind.value_or(Dimension::Molarity);
  return out;
}

QString AnhydrousPart(QStringView formula) {
  const qsizetype dot = formula.indexOf(QChar(0xFF65));
  return dot < 0 ? QString() : formula.left(dot).trimmed().toString();
}

}  // namespace pelorin
