#include "weigh/record_writer.h"

#include "weigh/quoting.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pelorin::weigh {

std::optional<Format> FormatNamed(std::string_view name) {
  if (name == "tsv") return Format::Tsv;
  if (name == "csv") return Format::Csv;
  if (name == "json") return Format::Json;
  return std::nullopt;
}

bool FitsTsv(std::string_view formula) {
  // A byte at a time, with one test for most: find_first_of looked for
  // each of the three in turn, a tenth of a plain line's cost.
  for (const char c : formula)
    if (static_cast<unsigned char>(c) <= '\r' && (c == '\t' || c == '\n' || c == '\r')) [[unlikely]]
      return false;
  return true;
}

namespace {

// A symbol of up to eight ASCII characters, as most are, at `at`; false for any other.
// Copied as it is looked at, in one pass: what lies behind `at` is kept
// only where it is ASCII.
bool PutAsciiSymbol(const QString& symbol, char*& at) {
  const qsizetype size = symbol.size();
  if (size > 8) return false;
  const QChar* const units = symbol.constData();
  char16_t all = 0;
  for (qsizetype i = 0; i < size; ++i) {
    all |= units[i].unicode();
    at[i] = char(units[i].unicode());
  }
  if (all >= 0x80) return false;
  at += size;
  return true;
}

// An element's amount as the number form writes it, at `at`: a whole one
// below 10^15, as most are, digit by digit; one below 100 with no branch
// on its digits, as random counts mispredicted.
char* PutCount(const DecimalNumberForm& form, double amount, char* at) {
  if (amount >= 0 && amount < 100 && amount == static_cast<double>(static_cast<int>(amount))) [[likely]] {
    const int whole = static_cast<int>(amount), tens = whole / 10, ones = whole % 10;
    at[0] = char('0' + (tens != 0 ? tens : ones));
    at[1] = char('0' + ones);
    return at + 1 + (tens != 0);
  }
  if (!(amount >= 0 && amount < 1e15 && amount == static_cast<double>(static_cast<long long>(amount))))
    return form.Write(amount, 15, at);
  char digits[16];
  char* const end = digits + sizeof digits;
  char* first = end;
  auto whole = static_cast<long long>(amount);
  do *--first = char('0' + whole % 10);
  while ((whole /= 10) != 0);
  while (first < end) *at++ = *first++;
  return at;
}

}  // namespace

void RecordWriter::AppendComposition(const Weighing& weighing, char separator) {
  // Each element written straight into the block, its separators, symbol
  // and two numbers at once: a piece at a time took 3 % more.
  constexpr std::size_t kRoom = 3 + 8 + 2 * DecimalNumberForm::kMostBytes;
  const char inner = separator == '\t' ? '\t' : ':';
  // The percentages first, their divisions one behind the other, where each
  // division held up the digits of its own number.
  QVarLengthArray<double, 16> percents;
  for (const ElementAmount& element : weighing.composition) percents.push_back(100 * weighing.MassFraction(element));
  const double* percent = percents.constData();
  bool first = true;
  for (const ElementAmount& element : weighing.composition) {
    char* at = out_.Room(kRoom);
    if (!first || separator == '\t') *at++ = separator;
    first = false;
    if (!PutAsciiSymbol(element.symbol, at)) {
      out_.Took(at);
      out_.Append(element.symbol);
      at = out_.Room(kRoom);
    }
    *at++ = inner;
    at = PutCount(numbers_, element.amount, at);
    *at++ = inner;
    at = numbers_.Write(*percent++, 15, at);
    out_.Took(at);
  }
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10^0 to 10^19.
constexpr auto kPowersOfTen = [] {
  std::array<unsigned long long, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// How many decimal digits `digits` has (1 for 0), from its bits.
int DigitCount(unsigned long long digits) {
  digits |= 1;
  const int estimate = std::bit_width(digits) * 1233 >> 12;  // 1233 / 4096 just above log10(2)
  return estimate + (digits >= kPowersOfTen[std::size_t(estimate)]);
}

// `digits` at `at`, two at a time.
char* PutManyDigits(unsigned long long digits, char* at) {
  char* const end = at + DigitCount(digits);
  char* pair = end;
  for (; digits >= 10; digits /= 100) {
    pair -= 2;
    std::memcpy(pair, kDigitPairs + 2 * (digits % 100), 2);
  }
  if (pair > at) *at = char('0' + digits);
  return end;
}

// Each number n below kSize as text, n / kScale and its decimals (for a
// kScale of 100) as PutRounded writes them, in the low bytes of its word,
// its length in the top byte: a pattern's numbers below 10^4 and their
// hundredths are looked up in one load, where their digits were a fifth of
// a peak's cost.
template <std::size_t kSize, unsigned kScale>
constexpr std::array<std::uint64_t, kSize> TextTable() {
  static_assert(kSize / kScale <= 10000 && (kScale == 1 || kScale == 100));
  std::array<std::uint64_t, kSize> texts{};
  for (unsigned n = 0; n < kSize; ++n) {
    char text[8] = {};
    unsigned length = 0;
    const unsigned whole = n / kScale, fraction = n % kScale;
    for (unsigned power = 1000; power > 1; power /= 10)
      if (whole >= power) text[length++] = char('0' + whole / power % 10);
    text[length++] = char('0' + whole % 10);
    if (fraction != 0) {
      text[length++] = '.';
      text[length++] = char('0' + fraction / 10);
      if (fraction % 10 != 0) text[length++] = char('0' + fraction % 10);
    }
    std::uint64_t word = std::uint64_t(length) << 56;
    for (unsigned i = 0; i < length; ++i) word |= std::uint64_t(std::uint8_t(text[i])) << 8 * i;
    texts[n] = word;
  }
  return texts;
}
constexpr auto kWholeTexts = TextTable<10000, 1>();
constexpr auto kHundredthTexts = TextTable<10001, 100>();

// Each three decimals from 000 to 999 as text, and in the top byte how
// many are left when the zeros behind the last other digit are cut off.
constexpr auto kThreeDecimals = [] {
  std::array<std::uint64_t, 1000> texts{};
  for (unsigned n = 0; n < texts.size(); ++n) {
    std::uint64_t word = 0, kept = 0;
    for (unsigned i = 0, power = 100; i < 3; ++i, power /= 10) {
      const unsigned digit = n / power % 10;
      word |= std::uint64_t('0' + digit) << 8 * i;
      if (digit != 0) kept = i + 1;
    }
    texts[n] = word | kept << 56;
  }
  return texts;
}();

// A word of those tables at `at`, in one store of eight bytes.
inline char* PutText(std::uint64_t word, char* at) {
  const auto length = std::size_t(word >> 56);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof word);
  return at + length;
}

// `digits` at `at`: below 10^4, as most whole parts are, from the table.
inline char* PutDigits(unsigned long long digits, char* at) {
  if (digits < kWholeTexts.size()) [[likely]]
    return PutText(kWholeTexts[digits], at);
  return PutManyDigits(digits, at);
}

// `value` rounded to kPlaces decimals at `at`, which has the form's room,
// as `form` writes the double nearest that rounding. Where the
// rounding has at most 15 digits, those digits are what the form gives,
// with the point set in and the zeros behind it dropped: written so, a
// pattern's numbers cost a sixth.
template <int kPlaces>
char* PutRounded(const DecimalNumberForm& form, double value, char* at) {
  static_assert(kPlaces == 2 || kPlaces == 6, "the decimals are written as a pair or two threes");
  constexpr auto kScale = static_cast<long long>(kPowersOfTen[kPlaces]);
  constexpr auto kMost = static_cast<long long>(kPowersOfTen[15]);
  const double scaled = value * double(kScale);
  if (!(std::fabs(scaled) < double(kMost))) return form.Write(std::round(scaled) / double(kScale), 15, at);
  // Half away from zero, as std::round, without its call: the part cut off
  // is exact below 2^52.
  long long whole = static_cast<long long>(scaled);
  const double cut = scaled - static_cast<double>(whole);
  whole += (cut >= 0.5) - (cut <= -0.5);
  if (whole <= -kMost || whole >= kMost) return form.Write(double(whole) / double(kScale), 15, at);
  if (whole < 0) *at++ = '-';
  const auto digits = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
  if constexpr (kPlaces == 2)
    if (digits < kHundredthTexts.size()) [[likely]]
      return PutText(kHundredthTexts[digits], at);
  const unsigned long long wholePart = digits / kScale;
  at = PutDigits(wholePart, at);
  const auto fraction = unsigned(digits - wholePart * kScale);
  if (fraction == 0) return at;
  *at++ = '.';
  if constexpr (kPlaces == 6) {
    // Two threes of decimals, the zeros behind the last other digit cut off.
    const unsigned high = fraction / 1000, low = fraction - 1000 * high;
    const std::uint64_t first = kThreeDecimals[high], second = kThreeDecimals[low];
    PutText(first, at);
    PutText(second, at + 3);
    return at + (low != 0 ? 3 + (second >> 56) : first >> 56);
  } else {
    std::memcpy(at, kDigitPairs + 2 * fraction, 2);
    return at + 2 - (kDigitPairs[2 * fraction + 1] == '0');
  }
}

}  // namespace

void RecordWriter::AppendPeak(const IsotopePeak& peak, char inner) {
  char* at = out_.Room(2 * DecimalNumberForm::kMostBytes + 1);
  at = PutRounded<6>(numbers_, peak.mass, at);
  *at++ = inner;
  out_.Took(PutRounded<2>(numbers_, peak.intensity, at));
}

void RecordWriter::AppendPattern(const std::vector<IsotopePeak>& peaks, char separator) {
  bool first = true;
  for (const IsotopePeak& peak : peaks) {
    if (!first || separator == '\t') out_.Append(separator);
    first = false;
    AppendPeak(peak, ':');
  }
}

namespace {

// The columns a script reads by place: the formula, the figure asked for,
// then the uncertainty, the counted formula, the composition's triples and
// the pattern's peaks, those asked for, in that order. A line that failed
// keeps only its formula and an empty weight.
class TsvWriter final : public RecordWriter {
 public:
  TsvWriter(Output& out, const Fields& fields) : RecordWriter(out, fields) {}
  void Write(const Record& record) override {
    out_.Append(record.formula.data(), record.formula.size());
    out_.Append('\t');
    const Weighing* w = record.weighing;
    if (w && w->mass) {
      AppendNumber(*w->mass);
      if (fields_.uncertainty) {
        out_.Append('\t');
        if (w->uncertainty->standard) AppendNumber(*w->uncertainty->standard);
      }
      if (fields_.counted) {
        out_.Append('\t');
        out_.Append(w->counted);
      }
      if (fields_.composition) AppendComposition(*w, '\t');
      if (fields_.pattern && w->pattern) AppendPattern(*w->pattern, '\t');
    }
    out_.Append('\n');
  }
};

// A header row naming the fields, then one record a line; a field that
// holds a comma, a quote or a line break is quoted, its quotes doubled.
class CsvWriter final : public RecordWriter {
 public:
  CsvWriter(Output& out, const Fields& fields) : RecordWriter(out, fields) {
    out_.Append("formula,weight", 14);
    if (fields_.mass) out_.Append(",mass", 5);
    if (fields_.mz) out_.Append(",mz", 3);
    if (fields_.uncertainty) out_.Append(",uncertainty", 12);
    if (fields_.counted) out_.Append(",counted", 8);
    if (fields_.composition) out_.Append(",composition", 12);
    if (fields_.pattern) out_.Append(",pattern", 8);
    out_.Append('\n');
  }
  void Write(const Record& record) override {
    AppendText(record.formula);
    out_.Append(',');
    const Weighing* w = record.weighing;
    if (w) AppendNumber(w->weight);
    const bool figure = w && w->mass;
    if (fields_.mass) Field(figure, [&] { AppendNumber(*w->mass); });
    if (fields_.mz) Field(figure, [&] { AppendNumber(*w->mass); });
    if (fields_.uncertainty) Field(w && w->uncertainty->standard, [&] { AppendNumber(*w->uncertainty->standard); });
    if (fields_.counted) Field(w, [&] { AppendText(QByteArray(w->counted.toUtf8())); });
    if (fields_.composition) Field(w, [&] { AppendComposition(*w, ' '); });
    if (fields_.pattern) Field(w && w->pattern, [&] { AppendPattern(*w->pattern, ' '); });
    out_.Append('\n');
  }

 private:
  template <typename Put>
  void Field(bool present, Put put) {
    out_.Append(',');
    if (present) put();
  }
  void AppendText(std::string_view text) { AppendCsvField(out_, text); }
  void AppendText(const QByteArray& text) { AppendText(std::string_view(text.constData(), std::size_t(text.size()))); }
};

// One object a line: "formula" and "weight" always, the fields asked for
// (null where a figure is unknown), "remarks" and "error" where there are any.
class JsonWriter final : public RecordWriter {
 public:
  JsonWriter(Output& out, const Fields& fields) : RecordWriter(out, fields) {}
  void Write(const Record& record) override {
    const Weighing* w = record.weighing;
    Key("{\"formula\":");
    AppendString(record.formula);
    Key(",\"weight\":");
    Number(w, w ? w->weight : 0);
    const bool figure = w && w->mass;
    if (fields_.mass) Key(",\"mass\":"), Number(figure, figure ? *w->mass : 0);
    if (fields_.mz) Key(",\"mz\":"), Number(figure, figure ? *w->mass : 0);
    if (fields_.uncertainty) {
      Key(",\"uncertainty\":");
      const bool known = w && w->uncertainty->standard;
      Number(known, known ? *w->uncertainty->standard : 0);
    }
    if (fields_.counted) {
      Key(",\"counted\":");
      if (w) AppendString(QByteArray(w->counted.toUtf8()));
      else Key("null");
    }
    if (fields_.composition) {
      Key(",\"composition\":");
      if (!w) Key("null");
      else List(w->composition, [&](const ElementAmount& element) {
          Key("{\"symbol\":");
          AppendString(QByteArray(element.symbol.toUtf8()));
          Key(",\"count\":");
          Number(true, element.amount);
          Key(",\"percent\":");
          Number(true, 100 * w->MassFraction(element));
          out_.Append('}');
        });
    }
    if (fields_.pattern) {
      Key(",\"pattern\":");
      if (!w || !w->pattern) Key("null");
      else List(*w->pattern, [&](const IsotopePeak& peak) {
          out_.Append('[');
          AppendPeak(peak, ',');
          out_.Append(']');
        });
    }
    if (!record.remarks.empty()) {
      Key(",\"remarks\":");
      List(record.remarks, [&](std::string_view remark) { AppendString(remark); });
    }
    if (!record.error.empty()) {
      Key(",\"error\":");
      AppendString(record.error);
    }
    Key("}\n");
  }

 private:
  template <std::size_t N>
  void Key(const char (&text)[N]) {
    out_.Append(text, N - 1);
  }
  // JSON has no infinity and no NaN: such a figure is null, as a missing one is.
  void Number(bool present, double value) {
    if (present && std::isfinite(value)) AppendNumber(value);
    else Key("null");
  }
  template <typename Items, typename Put>
  void List(const Items& items, Put put) {
    out_.Append('[');
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_.Append(',');
      first = false;
      put(item);
    }
    out_.Append(']');
  }
  void AppendString(const QByteArray& text) { AppendString(std::string_view(text.constData(), std::size_t(text.size()))); }
  void AppendString(std::string_view text) { AppendJsonString(out_, text); }
};

}  // namespace

std::unique_ptr<RecordWriter> MakeRecordWriter(Format format, Output& out, const Fields& fields) {
  switch (format) {
    case Format::Csv: return std::make_unique<CsvWriter>(out, fields);
    case Format::Json: return std::make_unique<JsonWriter>(out, fields);
    case Format::Tsv: break;
  }
  return std::make_unique<TsvWriter>(out, fields);
}

}  // namespace pelorin::weigh
