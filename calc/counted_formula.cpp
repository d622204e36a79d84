#include "calc/counted_formula.h"

#include "platform/core/number_text.h"

#include <algorithm>
#include <vector>

namespace pelorin {

namespace {

bool IsSymbol(const ElementAmount& element, QLatin1String symbol) {
  return element.symbol.compare(symbol, Qt::CaseInsensitive) == 0;
}

// Alphabetical as a reader sorts symbols: letter case only breaks ties,
// for a table that stores some symbols in capitals.
bool Alphabetically(const ElementAmount* a, const ElementAmount* b) {
  const int folded = a->symbol.compare(b->symbol, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : a->symbol < b->symbol;
}

}  // namespace

QString CountedFormula(const FormulaDetails& details) {
  std::vector<const ElementAmount*> order;
  for (const ElementAmount& element : details.composition) order.push_back(&element);
  std::sort(order.begin(), order.end(), Alphabetically);
  const bool carbon = std::any_of(order.begin(), order.end(), [](auto* e) { return IsSymbol(*e, QLatin1String("C")); });
  if (carbon) {
    // C, then H, ahead of the rest, which keep their order.
    std::stable_partition(order.begin(), order.end(), [](auto* e) { return IsSymbol(*e, QLatin1String("H")); });
    std::stable_partition(order.begin(), order.end(), [](auto* e) { return IsSymbol(*e, QLatin1String("C")); });
  }
  // The number form of the composition, always with a point: a formula is
  // read with "." whatever the locale.
  static const QLocale c = QLocale::c();
  QString formula;
  for (const ElementAmount* element : order) {
    formula += element->symbol;
    if (element->amount != 1) formula += GeneralNumberText(element->amount, 15, c);
  }
  return formula;
}

}  // namespace pelorin
