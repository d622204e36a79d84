#include "calc/counted_formula.h"

#include "calc/symbol_key.h"
#include "platform/core/general_number.h"

#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace pelorin {

namespace {

using calc_internal::kNoSymbolKey;
using calc_internal::SymbolKey;

// Whether a symbol of no SymbolKey is `symbol`'s (one small letter) in either case.
bool IsSymbol(const QString& text, char symbol) {
  return text.compare(QLatin1Char(symbol), Qt::CaseInsensitive) == 0;
}

// Alphabetical as a reader sorts symbols: letter case only breaks ties,
// for a table that stores some symbols in capitals. Symbols of ASCII
// letters order by their folded numbers, as their texts would.
struct Sorted {
  // The symbol's ASCII letters folded and set to the left of one number,
  // so that numbers order as the folded texts do; 0 for any other symbol.
  uint32_t folded;
  const ElementAmount* element;
  char first;  // 'c' or 'h' for carbon or hydrogen, which Hill order moves up; 0 for any other
};
struct Alphabetically {
  bool operator()(const Sorted& a, const Sorted& b) const {
    if (a.folded != 0 && b.folded != 0 && a.folded != b.folded) [[likely]]
      return a.folded < b.folded;
    const int folded = a.element->symbol.compare(b.element->symbol, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.element->symbol < b.element->symbol;
  }
};

// An element as Sorted orders it, its symbol's key worked out once.
Sorted SortedOf(const ElementAmount& element) {
  const uint32_t key = SymbolKey(element.symbol);
  if (key == kNoSymbolKey) [[unlikely]]
    return {0, &element, IsSymbol(element.symbol, 'c') ? 'c' : IsSymbol(element.symbol, 'h') ? 'h' : '\0'};
  const char first = key == 'c' ? 'c' : key == 'h' ? 'h' : '\0';
  return {key << 8 * (3 - element.symbol.size()), &element, first};
}

// An amount as the general number form writes it with a point: a whole
// one below 10^15, as most are, digit by digit; any other by the form.
void AppendAmount(QVarLengthArray<char16_t, 64>& text, double amount) {
  if (amount >= 0 && amount < 1e15 && amount == static_cast<double>(static_cast<long long>(amount))) {
    char16_t digits[16];
    char16_t* end = digits + std::size(digits);
    char16_t* at = end;
    auto whole = static_cast<long long>(amount);
    do *--at = char16_t(u'0' + whole % 10);
    while ((whole /= 10) != 0);
    text.append(at, end - at);
    return;
  }
  static const GeneralNumberForm form{QLocale::c()};
  const GeneralNumberForm::Text number = form.Write(amount, 15);
  for (const char c : number.view()) text.append(char16_t(static_cast<unsigned char>(c)));
}

}  // namespace

QString CountedFormula(const FormulaDetails& details) {
  QString formula;
  CountedFormula(details, formula);
  return formula;
}

void CountedFormula(const FormulaDetails& details, QString& into) {
  QVarLengthArray<Sorted, 16> order;
  for (const ElementAmount& element : details.composition) order.push_back(SortedOf(element));
  std::sort(order.begin(), order.end(), Alphabetically{});
  const bool carbon = std::any_of(order.begin(), order.end(), [](const Sorted& e) { return e.first == 'c'; });
  if (carbon) {
    // C, then H, ahead of the rest, which keep their order: each moved up
    // in place, where a stable partition takes a buffer of its own.
    auto front = order.begin();
    for (const char first : {'c', 'h'})
      for (auto at = front; at != order.end(); ++at)
        if (at->first == first) std::rotate(front++, at, at + 1);
  }
  // The number form of the composition, always with a point: a formula is
  // read with "." whatever the locale. Built in place and made a text once.
  QVarLengthArray<char16_t, 64> formula;
  for (const Sorted& sorted : order) {
    const ElementAmount* element = sorted.element;
    formula.append(reinterpret_cast<const char16_t*>(element->symbol.constData()), element->symbol.size());
    if (element->amount != 1) AppendAmount(formula, element->amount);
  }
  into.resize(formula.size());
  std::copy(formula.begin(), formula.end(), reinterpret_cast<char16_t*>(into.data()));
}

}  // namespace pelorin
