#include "calc/weight_uncertainty.h"

#include "calc/standard_atomic_weights.h"
#include "platform/core/number_text.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace pelorin {

QString WeightUncertainty::Reason() const {
  if (standard) return QString();
  const QLocale c = QLocale::c();
  if (!shippedWeight) return QStringLiteral("%1 has no standard atomic weight").arg(symbol);
  return QStringLiteral("the element table gives %1 the weight %2, not %3, the one its standard atomic weight's "
                        "uncertainty is stated for")
      .arg(symbol, GeneralNumberText(tableWeight, 15, c), GeneralNumberText(*shippedWeight, 15, c));
}

namespace {

// Each entry's StandardUncertainty and Value, worked out once: its
// division and the branches on its form took 4 % of a line asking the
// uncertainty, and the value was a call for each element.
struct EntryFigures {
  double uncertainty;
  double value;
};
const EntryFigures& FiguresOf(const StandardAtomicWeight& entry) {
  struct Kept {
    const StandardAtomicWeight* first = StandardAtomicWeights().data();
    std::vector<EntryFigures> figures;
  };
  static const Kept kept = [] {
    Kept built;
    for (const StandardAtomicWeight& each : StandardAtomicWeights())
      built.figures.push_back({each.StandardUncertainty(), each.Value()});
    return built;
  }();
  return kept.figures[std::size_t(&entry - kept.first)];
}

}  // namespace

WeightUncertainty FormulaWeightUncertainty(const FormulaDetails& details) {
  WeightUncertainty result;
  double sum = 0;
  for (const ElementAmount& element : details.composition) {
    if (element.amount == 0) continue;
    const StandardAtomicWeight* entry = FindStandardAtomicWeight(element.symbol);
    if (!entry || element.atomicWeight != entry->shippedWeight) {
      result.symbol = element.symbol;
      result.tableWeight = element.atomicWeight;
      if (entry) result.shippedWeight = entry->shippedWeight;
      return result;
    }
    // hypot, not a sum of squares: an amount that the weight still holds
    // can square beyond a double. hypot(0, u) is |u| exactly, and the
    // first element's needs no call.
    const EntryFigures& figures = FiguresOf(*entry);
    const double part = element.amount * figures.uncertainty;
    sum = sum == 0 ? std::fabs(part) : std::hypot(sum, part);
    result.standardWeight += element.amount * figures.value;
  }
  result.standard = sum;
  return result;
}

}  // namespace pelorin
