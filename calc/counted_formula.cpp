#include "calc/counted_formula.h"

#include "calc/symbol_key.h"

#include <QVarLengthArray>

#include <iterator>

#include <algorithm>
#include <charconv>
#include <cstdint>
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

// The longest fixed form of a finite double, a subnormal one, is under 340.
constexpr qsizetype kMostFixedUnits = 400;

bool IsSmallWhole(double amount) {
  return amount >= 0 && amount < 1e15 && amount == static_cast<double>(static_cast<long long>(amount));
}

// The most units PutCount writes for `amount`.
qsizetype MostUnits(double amount) { return IsSmallWhole(amount) ? 16 : kMostFixedUnits; }

// An amount as the weight rules read it back to the same double, at `at`;
// returns its end: plain digits with "." and no exponent (1234567890123456,
// 0.0000001), the shortest that does so. from_chars, which reads a
// formula's numbers, is correctly rounded, so the shortest round trip of
// to_chars holds for it. A whole one below 10^15, as most are, digit by digit.
char16_t* PutAmount(char16_t* at, double amount) {
  if (IsSmallWhole(amount)) {
    char16_t digits[16];
    char16_t* const end = digits + std::size(digits);
    char16_t* first = end;
    auto whole = static_cast<long long>(amount);
    do *--first = char16_t(u'0' + whole % 10);
    while ((whole /= 10) != 0);
    while (first < end) *at++ = *first++;
    return at;
  }
  char digits[kMostFixedUnits];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed);
  for (const char* c = digits; c < written.ptr; ++c) *at++ = char16_t(static_cast<unsigned char>(*c));
  return at;
}

// The amount behind a symbol, a count of 1 left out. A whole one below 100,
// as most are, with no branch on its digits: random counts mispredicted.
char16_t* PutCount(char16_t* at, double amount) {
  if (!(amount >= 0 && amount < 100 && amount == static_cast<double>(static_cast<int>(amount)))) [[unlikely]]
    return amount == 1 ? at : PutAmount(at, amount);
  const int whole = static_cast<int>(amount), tens = whole / 10, ones = whole % 10;
  at[0] = char16_t(u'0' + (tens != 0 ? tens : ones));
  at[1] = char16_t(u'0' + ones);
  return at + (whole == 1 ? 0 : 1 + (tens != 0));
}

// Hill order by sorting, for any formula.
void SortedInHillOrder(QVarLengthArray<Sorted, 16>& order) {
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
}

// Each element of `order` at its rank in `inOrder`: the count of `keys`
// below its own, over the first kWidth of them; false where two are equal.
template <qsizetype kWidth>
bool Ranked(const QVarLengthArray<Sorted, 16>& order, const uint32_t* keys, const ElementAmount** inOrder) {
  for (qsizetype i = 0; i < order.size(); ++i) {
    int ahead = 0, same = 0;
    for (qsizetype j = 0; j < kWidth; ++j) {
      ahead += keys[j] < keys[i];
      same += keys[j] == keys[i];
    }
    if (same != 1) return false;
    inOrder[ahead] = order[i].element;
  }
  return true;
}

// Hill order by ranks, where every symbol is of ASCII letters with a
// folded number of its own: each element's place is the count of those
// ahead of it, C and H first where there is carbon, and the element is
// set at that place of `inOrder`. False for any other formula. Why: a
// sort's branches on random symbols mispredicted, a fifth of a counted
// formula's time; and only the elements are set, where whole entries
// moved waited on the stores of their parts.
bool RankedInHillOrder(const QVarLengthArray<Sorted, 16>& order, const ElementAmount** inOrder) {
  constexpr qsizetype kMost = 16;
  const qsizetype n = order.size();
  if (n > kMost) return false;
  bool carbon = false;
  for (const Sorted& e : order) {
    if (e.folded == 0) return false;
    carbon = carbon || e.first == 'c';
  }
  // Those past n after every key and equal to none, so that each rank is
  // counted over a fixed width: a loop to n mispredicted its end.
  uint32_t keys[kMost];
  std::fill(std::begin(keys), std::end(keys), UINT32_MAX);
  for (qsizetype i = 0; i < n; ++i)  // below any folded number, which is at least 'a' << 16
    keys[i] = carbon && order[i].first == 'c' ? 1 : carbon && order[i].first == 'h' ? 2 : order[i].folded;
  return n <= kMost / 2 ? Ranked<kMost / 2>(order, keys, inOrder) : Ranked<kMost>(order, keys, inOrder);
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
  QVarLengthArray<const ElementAmount*, 16> inOrder(order.size());
  if (!RankedInHillOrder(order, inOrder.data())) {
    SortedInHillOrder(order);
    for (qsizetype i = 0; i < order.size(); ++i) inOrder[i] = order[i].element;
  }
  // Written straight into the text, at most the symbols and a number's most
  // for each. An element counted 0 times (C0H4, 0H2O) is in no molecule of it.
  qsizetype most = 0;
  for (const ElementAmount* element : inOrder) most += element->symbol.size() + MostUnits(element->amount);
  into.resize(most);
  char16_t* const start = reinterpret_cast<char16_t*>(into.data());
  char16_t* at = start;
  for (const ElementAmount* element : inOrder) {
    if (element->amount == 0) continue;
    for (const QChar c : element->symbol) *at++ = c.unicode();  // a letter or two: no call to memmove
    at = PutCount(at, element->amount);
  }
  into.truncate(at - start);
}

}  // namespace pelorin
