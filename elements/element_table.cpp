#include "elements/element_table.h"

#include "platform/core/error.h"
#include "platform/data/data_control.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace pelorin {

namespace {

const QString kId = QStringLiteral("ID");
const QString kSymbol = QStringLiteral("SYMBOL");
const QString kWeight = QStringLiteral("WEIGHT");

// The text form an element number is compared in: a blank in front of zero
// and positive numbers, a minus sign in front of negative ones, then the
// digits without leading zeros (" 26", "-5").
QString NumberText(int16_t id) {
  const int value = id;  // widened so that -32768 has a magnitude
  QString text = QString::number(value < 0 ? -value : value);
  text.prepend(value < 0 ? QLatin1Char('-') : QLatin1Char(' '));
  return text;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number at the head of a text, taken apart: its characters written out
// plainly for the decimal parser ("-12.5e3", blanks dropped), and what a
// quick or a range check needs.
struct NumberScan {
  bool negative = false;
  bool anyDigit = false;        // of the whole or the fractional part
  bool hasExponent = false;
  uint64_t mantissa = 0;        // every digit read, while it stays exact
  int digits = 0;               // digits in mantissa, leading zeros dropped
  int fractionDigits = 0;       // digits behind the point, up to the last one in mantissa
  long long magnitude = 0;      // decimal exponent of the first significant digit + 1
  bool significant = false;     // a digit other than 0 was read
};

// Walks the number once and hands each character of its plain form to
// `put`. Returns false for a text that begins with no number.
template <typename Put>
bool ScanNumber(QStringView text, NumberScan& scan, Put&& put) {
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  auto skipBlanks = [&] {
    while (p != end && IsBlank(*p)) ++p;
  };

  skipBlanks();
  if (p != end && (*p == u'+' || *p == u'-')) {
    scan.negative = *p == u'-';
    if (scan.negative) put('-');
    ++p;
  }
  long long leadingFractionZeros = 0;
  long long wholeDigits = 0;  // significant digits in front of the point
  bool point = false;
  for (;; ++p) {
    skipBlanks();
    if (p == end) break;
    const char16_t c = *p;
    if (c == u'.') {
      if (point) break;  // a second point ends the number: 1.2.3 is 1.2
      point = true;
      if (!scan.anyDigit) put('0');  // the plain form has a digit in front: 0.5
      put('.');
      continue;
    }
    if (!IsDigit(c)) break;
    scan.anyDigit = true;
    put(static_cast<char>(c));
    if (c != u'0') scan.significant = true;
    if (!scan.significant) {
      if (point) {
        ++leadingFractionZeros;
        ++scan.fractionDigits;
      }
      continue;
    }
    if (!point) ++wholeDigits;
    if (scan.digits < 19) {
      scan.mantissa = scan.mantissa * 10 + (c - u'0');
      ++scan.digits;
      if (point) ++scan.fractionDigits;
    } else {
      scan.digits = 20;  // too many for the quick way
    }
  }
  if (!scan.anyDigit) return false;

  // An exponent, only where a digit follows: 1E5, 2.5e-3, but 1E alone is 1.
  long long exponent = 0;
  if (p != end && (*p == u'E' || *p == u'e')) {
    const char16_t* q = p + 1;
    while (q != end && IsBlank(*q)) ++q;
    bool negativeExponent = false;
    if (q != end && (*q == u'+' || *q == u'-')) {
      negativeExponent = *q == u'-';
      ++q;
    }
    while (q != end && IsBlank(*q)) ++q;
    if (q != end && IsDigit(*q)) {
      scan.hasExponent = true;
      put('e');
      if (negativeExponent) put('-');
      for (; q != end; ++q) {
        if (IsBlank(*q)) continue;
        if (!IsDigit(*q)) break;
        put(static_cast<char>(*q));
        // Saturates far beyond any double; the parser sees the same digits.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (*q - u'0');
      }
      if (negativeExponent) exponent = -exponent;
    }
  }
  scan.magnitude = (wholeDigits > 0 ? wholeDigits : -leadingFractionZeros) + exponent;
  return true;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[noreturn]] void ThrowNumberOverflow() {
  throw Error(ErrorCode::Overflow,
              QStringLiteral("Overflow: the number at the head of the text is beyond the range of a double"));
}

double ParsePlain(const char* first, const char* last, const NumberScan& scan) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small: only the first is an error.
    if (scan.significant && scan.magnitude > 0) ThrowNumberOverflow();
    return scan.negative ? -0.0 : 0.0;
  }
  if (ec != std::errc() || std::isinf(value)) {
    if (std::isinf(value)) ThrowNumberOverflow();
    return 0;
  }
  (void)ptr;
  return value;
}

}  // namespace

ElementTable::ElementTable(std::function<DataControl&()> view) : view_(std::move(view)) {}

inline void ElementTable::CheckOpen(const DataControl& view) {
  if (!view.IsOpen()) [[unlikely]]
    throw Error(ErrorCode::NoElementTable, QStringLiteral("no element table is open"));
}

inline DataControl& ElementTable::OpenView() const {
  DataControl& view = view_();
  CheckOpen(view);
  return view;
}

inline DataControl& ElementLookups::View() {
  if (!view_) view_ = &table_.view_();
  ElementTable::CheckOpen(*view_);
  return *view_;
}

inline int ElementTable::Column(DataControl& view, int ColumnCache::*slot, const QString& name) const {
  if (columns_.control == &view && columns_.generation == view.Generation()) [[likely]] {
    const int column = columns_.*slot;
    if (column >= 0) return column;
  }
  return ResolveColumn(view, slot, name);
}

int ElementTable::ResolveColumn(DataControl& view, int ColumnCache::*slot, const QString& name) const {
  if (columns_.control != &view || columns_.generation != view.Generation()) {
    columns_ = ColumnCache{};
    columns_.control = &view;
    columns_.generation = view.Generation();
  }
  // Resolved when first needed, so that a missing column raises where it
  // did when every lookup resolved its names: at the read that needs it.
  int& column = columns_.*slot;
  column = view.ColumnIndex(name);
  return column;
}

namespace {

// FindElementSymbol's length check and candidate: the first character,
// whatever it is, and the run of "a" to "z" behind it: "Na" in NaCl, "Nacl"
// in Nacl (never shortened).
inline QStringView SymbolCandidate(QStringView text) {
  // The length and the positions of the text are 16-bit counts; a longer
  // text stops here, before the view is touched.
  if (text.size() > INT16_MAX) [[unlikely]]
    ThrowOverflow(QStringLiteral("the length %1 of the text to find a symbol in").arg(text.size()));
  const char16_t* const units = text.utf16();
  const qsizetype size = text.size();
  qsizetype length = size > 0 ? 1 : 0;
  while (length < size && static_cast<unsigned>(units[length] - u'a') <= u'z' - u'a') ++length;
  return QStringView(units, length);
}

}  // namespace

template <typename GetView>
inline int ElementTable::FindSymbolRecord(QStringView text, GetView&& getView, DataControl*& found) const {
  const QStringView candidate = SymbolCandidate(text);
  DataControl& view = getView();
  const int symbolColumn = Column(view, &ColumnCache::symbol, kSymbol);
  view.FindFirst(symbolColumn, candidate);
  if (view.NoMatch()) return -1;
  found = &view;
  return symbolColumn;
}

template <typename GetView>
inline QStringView ElementTable::FindSymbolView(QStringView text, GetView&& getView, DataControl*& found) const {
  const QStringView candidate = SymbolCandidate(text);
  DataControl& view = getView();
  const int symbolColumn = Column(view, &ColumnCache::symbol, kSymbol);
  found = &view;
  return view.FindFirstView(symbolColumn, candidate, symbolColumn);
}

QString ElementTable::FindElementSymbol(QStringView text) const {
  DataControl* view = nullptr;
  const int symbolColumn = FindSymbolRecord(text, [this]() -> DataControl& { return OpenView(); }, view);
  // The stored text itself, shared rather than copied.
  return symbolColumn < 0 ? QString() : view->FieldText(symbolColumn);
}

QStringView ElementTable::FindElementSymbolView(QStringView text) const {
  DataControl* view = nullptr;
  return FindSymbolView(text, [this]() -> DataControl& { return OpenView(); }, view);
}

double ElementTable::AtomicWeightBySymbol(QStringView symbol) const {
  return WeightBySymbolIn(OpenView(), symbol);
}

ElementLookups::Element ElementLookups::ElementAtGeneral(QStringView text, QStringView* stored) {
  DataControl* view = nullptr;
  const QStringView symbol = table_.FindSymbolView(text, [this]() -> DataControl& { return View(); }, view);
  if (stored) *stored = symbol;
  if (symbol.isEmpty()) return {};
  // The stored symbol itself is the literal of the second find: nothing
  // runs in between that could refresh the view, and the control knows
  // its own text when it sees it again.
  return {symbol.size(), table_.WeightBySymbolIn(View(), symbol)};
}

inline double ElementTable::WeightBySymbolIn(DataControl& view, QStringView symbol) const {
  view.FindFirst(Column(view, &ColumnCache::symbol, kSymbol), symbol);
  if (view.NoMatch()) return 0;
  return CurrentWeight(view);
}

inline double ElementTable::CurrentWeight(DataControl& view) const {
  const int column = Column(view, &ColumnCache::weight, kWeight);
  // Column() has made the cache this view's and this generation's.
  const auto row = static_cast<std::size_t>(view.AbsolutePosition());
  if (row < columns_.weightKnown.size() && columns_.weightKnown[row]) [[likely]]
    return columns_.weights[row];
  return ReadWeight(view, column);
}

double ElementTable::ReadWeight(DataControl& view, int column) const {
  // Raises for a null field or an overflowing number, before anything is kept.
  const double value = LeadingNumber(view.FieldView(column));
  const int row = view.AbsolutePosition();
  const auto rows = static_cast<std::size_t>(view.RecordCount());
  if (columns_.weightKnown.size() != rows) {
    columns_.weights.assign(rows, 0);
    columns_.weightKnown.assign(rows, 0);
  }
  columns_.weights[static_cast<std::size_t>(row)] = value;
  columns_.weightKnown[static_cast<std::size_t>(row)] = 1;
  return value;
}

QString ElementTable::SymbolById(int16_t id) const {
  const QString number = NumberText(id);
  DataControl& view = OpenView();
  view.FindFirst(Column(view, &ColumnCache::id, kId), number);
  // The current record is left where it was by a find that failed, so no
  // field is read then: it would belong to some earlier lookup.
  if (view.NoMatch()) return {};
  return view.FieldText(Column(view, &ColumnCache::symbol, kSymbol));
}

double ElementTable::AtomicWeightById(int16_t id) const {
  const QString number = NumberText(id);
  DataControl& view = OpenView();
  view.FindFirst(Column(view, &ColumnCache::id, kId), number);
  if (view.NoMatch()) return 0;
  return CurrentWeight(view);
}

double LeadingNumber(QStringView text) {
  // The usual weight or subscript ("58.933194", "12", "1.5") in one pass:
  // digits with at most one point, ending at the end of the text or at a
  // character that cannot continue a number. Anything else (blanks, a sign,
  // an exponent, many digits) takes the general way below.
  {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned>(*p) - u'0';
      if (digit <= 9) {
        mantissa = mantissa * 10 + digit;
        ++digits;
        fractionDigits += point;
      } else if (*p == u'.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    // An integer of at most 15 digits is exact in a double; over a power of
    // ten up to 1e15 it is divided once, and so rounded correctly.
    if (digits > 0 && digits <= 15 &&
        (p == end || !(IsBlank(*p) || *p == u'E' || *p == u'e')))
      return fractionDigits == 0 ? static_cast<double>(mantissa)
                                 : static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  }

  // Weights and subscripts are short: the plain form fits a small buffer,
  // and most of them are read exactly without the general decimal parser
  // (an integer of at most 15 digits over a power of ten is rounded once).
  char buffer[128];
  std::size_t used = 0;
  bool spilled = false;
  NumberScan scan;
  const bool found = ScanNumber(text, scan, [&](char c) {
    if (used < sizeof buffer) buffer[used++] = c;
    else spilled = true;
  });
  if (!found) return 0;
  if (!scan.significant) return scan.negative ? -0.0 : 0.0;

  if (!scan.hasExponent && scan.digits <= 15 && scan.fractionDigits <= 22 &&
      scan.magnitude <= 15) {
    const double value = static_cast<double>(scan.mantissa) / kPowersOfTen[scan.fractionDigits];
    return scan.negative ? -value : value;
  }
  if (!spilled) return ParsePlain(buffer, buffer + used, scan);

  // A long digit run (a 400-digit number): written out in full, since every
  // digit can decide the rounding.
  std::string plain;
  plain.reserve(static_cast<std::size_t>(text.size()) + 2);
  NumberScan again;
  ScanNumber(text, again, [&](char c) { plain.push_back(c); });
  return ParsePlain(plain.data(), plain.data() + plain.size(), again);
}

}  // namespace pelorin
