#include "calc/counted_formula.h"

#include "platform/core/general_number.h"

#include <QVarLengthArray>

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

// An amount as the general number form writes it with a point: a whole
// one below 10^15, as most are, digit by digit; any other by the form.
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
  static const GeneralNumberForm form{QLocale::c()};
  const GeneralNumberForm::Text number = form.Write(amount, 15);
  for (const char c : number.view()) text.append(char16_t(static_cast<unsigned char>(c)));
}

}  // namespace

QString CountedFormula(const FormulaDetails& details) {
  QVarLengthArray<const ElementAmount*, 16> order;
  for (const ElementAmount& element : details.composition) order.push_back(&element);
  std::sort(order.begin(), order.end(), Alphabetically);
  const bool carbon = std::any_of(order.begin(), order.end(), [](auto* e) { return IsSymbol(*e, QLatin1String("C")); });
  if (carbon) {
    // C, then H, ahead of the rest, which keep their order: each moved up
    // in place, where a stable partition takes a buffer of its own.
    auto front = order.begin();
    for (const QLatin1String first : {QLatin1String("C"), QLatin1String("H")})
      for (auto at = front; at != order.end(); ++at)
        if (IsSymbol(**at, first)) std::rotate(front++, at, at + 1);
  }
  // The number form of the composition, always with a point: a formula is
  // read with "." whatever the locale. Built in place and made a text once.
  QVarLengthArray<char16_t, 64> formula;
  for (const ElementAmount* element : order) {
    formula.append(reinterpret_cast<const char16_t*>(element->symbol.utf16()), element->symbol.size());
    if (element->amount != 1) AppendAmount(formula, element->amount);
  }
  return QString(reinterpret_cast<const QChar*>(formula.constData()), formula.size());
}

}  // namespace pelorin
