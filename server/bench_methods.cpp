// Pelorin.ChemicalSubstance.Bench: the bench's figures of Formula, weighed
// on the object's element table, and balanced equations.
//
// Amounts(s mass, s moles, s molarity, s volume, s density) → a(sds): each
//   figure the quantities give (an empty text is a quantity not given;
//   "250 mg", "0.1 M" as chemists write them), as its name, its value in
//   the base unit and that unit: g, mol, L, M, g/mL, "" for a count, %, ppm.
// AmountUncertainties(the same) → a(sdd): name, value and its standard
//   uncertainty from the molar mass's; UnknownUncertainty where the
//   standard atomic weights do not give that.
// Dilute(s c1, s v1, s c2, s v2) → a(sds): three given (one text empty), the
//   four and the solvent to add as name ("C1", "V1", "C2", "V2",
//   "solvent"), value in the base unit, and that unit.
// Balance(s equation) → s: the equation with the smallest whole coefficients.
// BalanceCoefficients(s equation) → a(si): each species as typed, and its
//   coefficient, reactants first.
// Bad input raises BadQuantity (a quantity, a unit, a formula read in part)
// or BadEquation (an equation that cannot be read or balanced), naming what
// is wrong.
#include "server/substance_method.h"

#include "calc/weighing.h"
#include "server/chemical_substance.h"

#include <limits>

namespace pelorin {

namespace {

using automation::AnswerShape;
using automation::FieldType;
using Rows = std::vector<QVariantList>;

std::vector<automation::FieldDescription> QuantityArguments() {
  std::vector<automation::FieldDescription> arguments;
  for (const AmountQuantity& quantity : kAmountQuantities)
    arguments.push_back({QString::fromLatin1(quantity.name), FieldType::Text});
  return arguments;
}

WeighedAmounts AmountsOf(ChemicalSubstance& substance, const QVariantList& arguments, bool uncertainty,
                         const char* method) {
  AmountQuery query;
  for (size_t i = 0; i < std::size(kAmountQuantities); ++i) {
    const QString text = arguments.value(int(i)).toString();
    if (text.trimmed().isEmpty()) continue;
    query.*(kAmountQuantities[i].field) =
        ReadQuantity(text, kAmountQuantities[i].dimension, QStringLiteral("%1: %2").arg(QLatin1String(method),
                                                                                  QLatin1String(kAmountQuantities[i].name)))
            .value;
  }
  return WeighAmounts(substance.Formula, substance.Table(), query, uncertainty);
}

// The base unit a figure's value is in.
QString BaseUnit(Dimension dimension) {
  switch (dimension) {
    case Dimension::Mass: return QStringLiteral("g");
    case Dimension::Amount: return QStringLiteral("mol");
    case Dimension::Volume: return QStringLiteral("L");
    case Dimension::Molarity: return QStringLiteral("M");
    case Dimension::Density: return QStringLiteral("g/mL");
    case Dimension::Count: return QString();
    case Dimension::Percent: return QStringLiteral("%");
    case Dimension::Ppm: return QStringLiteral("ppm");
  }
  return {};
}

}  // namespace

const std::vector<SubstanceMethod>& BenchMethods() {
  static const std::vector<SubstanceMethod> methods = {
      {{QStringLiteral("Amounts"),
        {{QStringLiteral("name"), FieldType::Text},
         {QStringLiteral("value"), FieldType::Double},
         {QStringLiteral("unit"), FieldType::Text}},
        0x60060001, AnswerShape::Rows, QuantityArguments()},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         Rows rows;
         for (const BenchFigure& figure : AmountsOf(substance, arguments, false, "Amounts").figures)
           rows.push_back({figure.name, figure.value, BaseUnit(figure.dimension)});
         return rows;
       }},
      {{QStringLiteral("AmountUncertainties"),
        {{QStringLiteral("name"), FieldType::Text},
         {QStringLiteral("value"), FieldType::Double},
         {QStringLiteral("standardUncertainty"), FieldType::Double}},
        0x60060002, AnswerShape::Rows, QuantityArguments()},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         const WeighedAmounts amounts = AmountsOf(substance, arguments, true, "AmountUncertainties");
         if (!amounts.weight.molarMass.uncertainty)
           throw Error(ErrorCode::UnknownUncertainty,
                       QStringLiteral("The uncertainty of the molar mass is unknown: %1")
                           .arg(amounts.weight.uncertaintyReason));
         Rows rows;
         for (const BenchFigure& figure : amounts.figures)
           rows.push_back({figure.name, figure.value, figure.uncertainty.value_or(0)});
         return rows;
       }},
      {{QStringLiteral("Dilute"),
        {{QStringLiteral("name"), FieldType::Text},
         {QStringLiteral("value"), FieldType::Double},
         {QStringLiteral("unit"), FieldType::Text}},
        0x60060005, AnswerShape::Rows,
        {{QStringLiteral("c1"), FieldType::Text}, {QStringLiteral("v1"), FieldType::Text},
         {QStringLiteral("c2"), FieldType::Text}, {QStringLiteral("v2"), FieldType::Text}}},
       [](ChemicalSubstance&, const QVariantList& arguments) {
         const QString names[4] = {QStringLiteral("Dilute: c1"), QStringLiteral("Dilute: v1"),
                                   QStringLiteral("Dilute: c2"), QStringLiteral("Dilute: v2")};
         const QString typed[4] = {arguments.value(0).toString(), arguments.value(1).toString(),
                                   arguments.value(2).toString(), arguments.value(3).toString()};
         const TypedDilution read = ReadDilution(typed, names);
         const Dilution out = Dilute(read.values);
         const QString unit = BaseUnit(read.concentration);
         const QString volume = BaseUnit(Dimension::Volume);
         return Rows{{QStringLiteral("C1"), *out.c1, unit},
                     {QStringLiteral("V1"), *out.v1, volume},
                     {QStringLiteral("C2"), *out.c2, unit},
                     {QStringLiteral("V2"), *out.v2, volume},
                     {QStringLiteral("solvent"), *out.v2 - *out.v1, volume}};
       }},
      {{QStringLiteral("Balance"), {{QStringLiteral("balanced"), FieldType::Text}}, 0x60060003, AnswerShape::Value,
        {{QStringLiteral("equation"), FieldType::Text}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         return Rows{{WeighAndBalance(arguments.value(0).toString(), substance.Table()).text}};
       }},
      {{QStringLiteral("BalanceCoefficients"),
        {{QStringLiteral("species"), FieldType::Text}, {QStringLiteral("coefficient"), FieldType::Int32}},
        0x60060004, AnswerShape::Rows, {{QStringLiteral("equation"), FieldType::Text}}},
       [](ChemicalSubstance& substance, const QVariantList& arguments) {
         const BalancedEquation balanced = WeighAndBalance(arguments.value(0).toString(), substance.Table());
         Rows rows;
         size_t next = 0;
         for (const auto* side : {&balanced.equation.reactants, &balanced.equation.products}) {
           for (const EquationSpecies& species : *side) {
             const int64_t coefficient = balanced.coefficients[next++];
             if (coefficient > std::numeric_limits<int32_t>::max())
               throw Error(ErrorCode::Overflow,
                           QStringLiteral("Overflow: the coefficient %1 of %2 exceeds an int32").arg(coefficient).arg(species.text));
             rows.push_back({species.text, int(coefficient)});
           }
         }
         return rows;
       }},
  };
  return methods;
}

}  // namespace pelorin
