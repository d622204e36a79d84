#pragma once

#include "calc/quantity.h"

#include <QString>

#include <optional>
#include <vector>

namespace pelorin {

// The Avogadro constant, exact since the SI's 2019 definition, in 1/mol.
inline constexpr double kAvogadro = 6.02214076e23;

// A molar mass in g/mol as a weighing gave it, with its standard
// uncertainty where that is known.
struct MolarMass {
  MolarMass() = default;
  MolarMass(double value, std::optional<double> uncertainty = std::nullopt)  // NOLINT: a weight is one
      : value(value), uncertainty(uncertainty) {}

  double value = 0;
  std::optional<double> uncertainty;
};

// One figure worked out at the bench, in its dimension's base unit.
struct BenchFigure {
  QString name;  // "mass", "amount", "entities", ... for programmers
  double value = 0;
  Dimension dimension = Dimension::Mass;
  // Its standard uncertainty from the molar masses' when they are known; 0
  // for a figure that does not depend on a molar mass.
  std::optional<double> uncertainty;
};

// What the user knows of one substance, each in its base unit and above 0
// (ReadQuantity's checks), and the molar mass of its anhydrous part where
// it is a hydrate or solvate (CuSO4 of CuSO4･5H2O).
//
// One of them gives the amount: the mass, the amount itself, molarity ×
// volume, or density × volume for a liquid measured by volume. A volume
// beside a mass or amount is the solution's, and gives the molarity; a
// density beside it is then the solution's, and gives the mass fraction; a
// density beside a mass or amount without a volume gives the liquid's
// volume.
struct AmountQuery {
  std::optional<double> mass, moles, molarity, volume, density;
  std::optional<MolarMass> anhydrous;
};

// The quantities of a query by the names the front ends give them, in the
// order they list them: --mass, Amounts(s mass, ...), 質量.
struct AmountQuantity {
  const char* name;
  Dimension dimension;
  std::optional<double> AmountQuery::*field;
};
inline constexpr AmountQuantity kAmountQuantities[] = {
    {"mass", Dimension::Mass, &AmountQuery::mass},
    {"moles", Dimension::Amount, &AmountQuery::moles},
    {"molarity", Dimension::Molarity, &AmountQuery::molarity},
    {"volume", Dimension::Volume, &AmountQuery::volume},
    {"density", Dimension::Density, &AmountQuery::density},
};

// Every figure the query gives that it does not hold already, in the order
// amount, mass, entities, volume, molarity, mass fraction, ppm, anhydrous
// mass, anhydrous fraction. Raises ErrorCode::BadQuantity naming what is
// missing or too much: nothing that gives an amount, two that do, a
// molarity without a volume, a molar mass that is not above 0, a mass
// fraction above 100 %.
//
// Every figure here is the molar mass M, or a mass fraction of it, times or
// over given quantities, so its relative uncertainty is u(M)/M; the
// anhydrous figures take both molar masses as independent, which bounds
// their uncertainty from above where the two share elements.
std::vector<BenchFigure> Amounts(const MolarMass& molarMass, const AmountQuery& query);

// A dilution, C1·V1 = C2·V2: three of them given (above 0, both
// concentrations in one unit), the fourth worked out. Raises
// ErrorCode::BadQuantity when other than three are given, or where C2 lies
// above C1 (that would concentrate, not dilute).
struct Dilution {
  std::optional<double> c1, v1, c2, v2;
};
Dilution Dilute(const Dilution& known);

// A dilution as typed, C1, V1, C2, V2 (an empty text: not given), read with
// ReadQuantity under the names `names` gives them for messages: the volumes
// volumes, the concentrations both molar (0.1 M) or both by mass (5 g/L,
// which reads as a density). The kind is Molarity or Density. Raises
// ErrorCode::BadQuantity for a quantity that cannot be read, or for
// concentrations of two kinds.
struct TypedDilution {
  Dilution values;
  Dimension concentration = Dimension::Molarity;
};
TypedDilution ReadDilution(const QString (&typed)[4], const QString (&names)[4]);

// The first part of a hydrate or solvate as it is weighed on its own: CuSO4
// of CuSO4･5H2O; empty where the formula has no "･".
QString AnhydrousPart(QStringView formula);

}  // namespace pelorin
