#include "calc/counted_formula.h"

#include <algorithm>
#include <charconv>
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

// An amount as the weight rules read it back to the same double: plain
// digits with "." and no exponent (1234567890123456, 0.0000001), the
// shortest that does so; from_chars, which reads a formula's numbers, is
// correctly rounded, so the shortest round trip of to_chars holds for it.
QString AmountText(double amount) {
  char text[400];  // the longest fixed form of a finite double, a subnormal one, is under 340
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, amount, std::chars_format::fixed);
  return QString::fromLatin1(text, written.ptr - text);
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
  // An element counted 0 times (C0H4, 0H2O) is in no molecule of it.
  QString formula;
  for (const ElementAmount* element : order) {
    if (element->amount == 0) continue;
    formula += element->symbol;
    if (element->amount != 1) formula += AmountText(element->amount);
  }
  return formula;
}

}  // namespace pelorin
