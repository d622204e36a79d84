#include "platform/core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pelorin {

namespace {

void TrimFraction(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
}

}  // namespace

QString GeneralNumberText(double value, int significantDigits, const QLocale& locale) {
  if (value == 0) return QStringLiteral("0");
  if (!std::isfinite(value)) return locale.toString(value);

  // Rounding to the precision first decides the exponent: 999999.95 as a
  // single rounds to 1000000, which is still fixed form; 9999999.5 becomes
  // 1E+07.
  // std::to_chars with a precision gives printf's digits ("%.*e", "%.*f"
  // in the C locale) exactly, at a fraction of printf's cost, which a
  // batch of a million weights feels.
  char buf[400];
  const auto scientific = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific,
                                        significantDigits - 1);
  *scientific.ptr = '\0';
  const char* e = std::strchr(buf, 'e');
  const int exponent = std::atoi(e + 1);

  std::string text;
  if (exponent >= significantDigits || exponent < -4) {
    std::string mantissa(static_cast<const char*>(buf), e);
    TrimFraction(mantissa);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text = mantissa + exp;
  } else {
    const auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                     significantDigits - 1 - exponent);
    text.assign(buf, fixed.ptr);
    TrimFraction(text);
  }

  QString result = QString::fromLatin1(text);
  const QString point = locale.decimalPoint();
  if (point != QLatin1String("."))
    result.replace(QLatin1Char('.'), point);
  return result;
}

}  // namespace pelorin
