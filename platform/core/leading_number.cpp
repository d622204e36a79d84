#include "platform/core/leading_number.h"

#include "platform/core/error.h"

#include <charconv>
#include <cmath>
#include <string>

namespace pelorin {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number at the head of a text, written out the way std::from_chars
// reads it: blanks and a "+" dropped, a "0" in front of a leading point, and
// the exponent only where a digit follows its "E" (" - 1 2.5 e3" gives
// "-12.5e3", "7E" gives "7").
struct PlainNumber {
  std::string text;
  bool negative = false;
  bool significant = false;  // a digit other than 0 was read
  // The decimal exponent of the first significant digit, plus one: above 0
  // the value is at least 1. That tells a number too large for a double from
  // one too small, which from_chars reports alike.
  long long magnitude = 0;
};

// Reads the number at the head of `text` into `number`; false when the text
// begins with no number.
bool ReadPlainNumber(QStringView text, PlainNumber& number) {
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  auto skipBlanks = [&] {
    while (p != end && IsBlank(*p)) ++p;
  };

  skipBlanks();
  if (p != end && (*p == u'+' || *p == u'-')) {
    number.negative = *p == u'-';
    if (number.negative) number.text += '-';
    ++p;
  }
  bool anyDigit = false;
  bool point = false;
  long long wholeDigits = 0;           // significant digits in front of the point
  long long leadingFractionZeros = 0;  // zeros behind the point, before any other digit
  for (;; ++p) {
    skipBlanks();
    if (p == end) break;
    const char16_t c = *p;
    if (c == u'.') {
      if (point) break;  // a second point ends the number: 1.2.3 is 1.2
      point = true;
      if (!anyDigit) number.text += '0';
      number.text += '.';
      continue;
    }
    if (!IsDigit(c)) break;
    anyDigit = true;
    number.text += static_cast<char>(c);
    if (c != u'0') number.significant = true;
    if (!number.significant) leadingFractionZeros += point;
    else wholeDigits += !point;
  }
  if (!anyDigit) return false;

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
      number.text += negativeExponent ? "e-" : "e";
      for (; q != end; ++q) {
        if (IsBlank(*q)) continue;
        if (!IsDigit(*q)) break;
        number.text += static_cast<char>(*q);
        // Saturates far beyond any double; from_chars sees every digit.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (*q - u'0');
      }
      if (negativeExponent) exponent = -exponent;
    }
  }
  number.magnitude = (wholeDigits > 0 ? wholeDigits : -leadingFractionZeros) + exponent;
  return true;
}

[[noreturn]] void ThrowNumberOverflow() {
  throw Error(ErrorCode::Overflow,
              QStringLiteral("Overflow: the number at the head of the text is beyond the range of a double"));
}

}  // namespace

double LeadingNumber(QStringView text) {
  PlainNumber number;
  if (!ReadPlainNumber(text, number)) return 0;
  if (!number.significant) return number.negative ? -0.0 : 0.0;

  double value = 0;
  const char* const first = number.text.data();
  const auto result = std::from_chars(first, first + number.text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (number.magnitude > 0) ThrowNumberOverflow();
    return number.negative ? -0.0 : 0.0;
  }
  if (std::isinf(value)) ThrowNumberOverflow();
  return value;
}

}  // namespace pelorin
