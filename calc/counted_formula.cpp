#include "calc/counted_formula.h"

#include "calc/symbol_key.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <vector>

namespace pelorin {

namespace {

using calc_internal::kNoSymbolKey;
using calc_internal::SymbolKey;

// Whether the element is `symbol`'s (one small letter) in either case.
bool IsSymbol(const ElementAmount& element, char symbol) {
  const uint32_t key = SymbolKey(element.symbol);
  if (key != kNoSymbolKey) return key == uint32_t(symbol);
  return element.symbol.compare(QLatin1Char(symbol), Qt::CaseInsensitive) == 0;
}

// A symbol of ASCII letters folded and set to the left of one number, so
// that numbers order as the folded texts do; 0 for any other.
uint32_t FoldedOrder(const QString& symbol) {
  const uint32_t key = SymbolKey(symbol);
  return key == kNoSymbolKey ? 0 : key << 8 * (3 - symbol.size());
}

// Alphabetical as a reader sorts symbols: letter case only breaks ties,
// for a table that stores some symbols in capitals. Symbols of ASCII
// letters order by their folded numbers, as their texts would.
struct Sorted {
  uint32_t folded;  // FoldedOrder of the symbol
  const ElementAmount* element;
};
bool Alphabetically(const Sorted& a, const Sorted& b) {
  if (a.folded != 0 && b.folded != 0 && a.folded != b.folded) return a.folded < b.folded;
  const int folded = a.element->symbol.compare(b.element->symbol, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : a.element->symbol < b.element->symbol;
}

// An amount as the weight rules read it back to the same double: plain
// digits with "." and no exponent (1234567890123456, 0.0000001), the
// shortest that does so; from_chars, which reads a formula's numbers, is
// correctly rounded, so the shortest round trip of to_chars holds for it. A
// whole one below 10^15, as most are, digit by digit.
void AppendAmount(QVarLengthArray<char16_t, 64>& text, double amount) {
  if (amount >= 0 && amount < 1e15 && amount == static_cast<double>(static_cast<long long>(amount))) {
    char digits[16];
    char* end = digits + sizeof digits;
    char* at = end;
    auto whole = static_cast<long long>(amount);
    do *--at = char('0' + whole % 10);
    while ((whole /= 10) != 0);
    for (; at < end; ++at) text.append(char16_t(*at));
    return;
  }
  char digits[400];  // the longest fixed form of a finite double, a subnormal one, is under 340
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed);
  for (const char* at = digits; at < written.ptr; ++at) text.append(char16_t(*at));
}

}  // namespace

QString CountedFormula(const FormulaDetails& details) {
  QVarLengthArray<Sorted, 16> order;
  for (const ElementAmount& element : details.composition) order.push_back({FoldedOrder(element.symbol), &element});
  std::sort(order.begin(), order.end(), Alphabetically);
  const bool carbon = std::any_of(order.begin(), order.end(), [](const Sorted& e) { return IsSymbol(*e.element, 'c'); });
  if (carbon) {
    // C, then H, ahead of the rest, which keep their order: each moved up
    // in place, where a stable partition takes a buffer of its own.
    auto front = order.begin();
    for (const char first : {'c', 'h'})
      for (auto at = front; at != order.end(); ++at)
        if (IsSymbol(*at->element, first)) std::rotate(front++, at, at + 1);
  }
  // Built in place and made a text once; an element counted 0 times (C0H4,
  // 0H2O) is in no molecule of it.
  QVarLengthArray<char16_t, 64> formula;
  for (const Sorted& sorted : order) {
    const ElementAmount* element = sorted.element;
    if (element->amount == 0) continue;
    formula.append(reinterpret_cast<const char16_t*>(element->symbol.constData()), element->symbol.size());
    if (element->amount != 1) AppendAmount(formula, element->amount);
  }
  return QString(reinterpret_cast<const QChar*>(formula.constData()), formula.size());
}

}  // namespace pelorin
