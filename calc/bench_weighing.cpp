#include "calc/bench_weighing.h"

#include "calc/weighing.h"

namespace pelorin {

BenchWeight WeighForBench(const QString& formula, const ElementTable& table, bool uncertainty) {
  QString text = formula;
  WeighingRequest request;
  request.composition = request.skipped = true;
  request.uncertainty = uncertainty;
  const Weighing details = Weigh(text, table, request);
  for (const SkippedRun& run : details.skipped)
    if (!run.text.trimmed().isEmpty())
      throw Error(ErrorCode::BadQuantity, QStringLiteral("\"%1\" is not read in full: \"%2\" at %3 is no element")
                                              .arg(formula, run.text)
                                              .arg(run.position));
  if (!(details.weight > 0))
    throw Error(ErrorCode::BadQuantity, QStringLiteral("\"%1\" weighs nothing on the element table").arg(formula));
  BenchWeight weight;
  weight.molarMass = {details.weight};
  if (uncertainty) {
    weight.molarMass.uncertainty = details.uncertainty->standard;
    if (!details.uncertainty->standard) weight.uncertaintyReason = details.uncertainty->Reason();
  }
  for (const ElementAmount& element : details.composition) weight.composition.emplace_back(element.symbol, element.amount);
  return weight;
}

WeighedAmounts WeighAmounts(const QString& formula, const ElementTable& table, AmountQuery query, bool uncertainty) {
  WeighedAmounts out{WeighForBench(formula, table, uncertainty), {}};
  if (const QString anhydrous = AnhydrousPart(formula); !anhydrous.isEmpty())
    query.anhydrous = WeighForBench(anhydrous, table, uncertainty).molarMass;
  out.figures = Amounts(out.weight.molarMass, query);
  return out;
}

BalancedEquation WeighAndBalance(QStringView text, const ElementTable& table) {
  BalancedEquation out{ReadEquation(text), {}, {}};
  std::vector<SpeciesComposition> compositions;
  for (const auto* side : {&out.equation.reactants, &out.equation.products}) {
    for (const EquationSpecies& species : *side) {
      if (species.electron) {
        compositions.emplace_back();
        continue;
      }
      try {
        compositions.push_back(WeighForBench(species.formula, table, false).composition);
      } catch (const Error& error) {
        if (error.code() != ErrorCode::BadQuantity) throw;
        throw Error(ErrorCode::BadEquation, error.message());
      }
    }
  }
  out.coefficients = BalanceEquation(out.equation, compositions);
  out.text = BalancedEquationText(out.equation, out.coefficients);
  return out;
}

}  // namespace pelorin
