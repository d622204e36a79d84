#include "platform/data/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pelorin::mdb {
namespace {

template <typename T>
QString Digits(T value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, end - buffer);
}

template <typename T>
QString ShortestText(T value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (value == 0) return QStringLiteral("0");
  char buffer[400];
  const T magnitude = std::fabs(value);
  // Fixed notation for the magnitudes a table holds; an exponent only for
  // the very small and the very large, where fixed text would be all zeros.
  const auto format = magnitude >= T(1e-5) && magnitude < T(1e15) ? std::chars_format::fixed
                                                                   : std::chars_format::scientific;
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return QString::fromLatin1(buffer, end - buffer);
}

}  // namespace

QString DoubleText(double value) { return ShortestText(value); }
QString SingleText(float value) { return ShortestText(value); }

QString CurrencyText(long long tenThousandths) {
  const bool negative = tenThousandths < 0;
  // Through unsigned so that the most negative amount does not overflow.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(tenThousandths)
               : static_cast<unsigned long long>(tenThousandths);
  QString text = negative ? QStringLiteral("-") : QString();
  text += Digits(magnitude / 10000);
  unsigned long long fraction = magnitude % 10000;
  if (fraction != 0) {
    QString digits = Digits(fraction).rightJustified(4, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += QLatin1Char('.') + digits;
  }
  return text;
}

QString DateText(double days) {
  // Days since 1899-12-30; the fraction is the time of day, counted forward
  // even for dates before the epoch (-1.25 is 1899-12-29 06:00).
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return DoubleText(days);
  double whole = std::trunc(days);
  long long seconds = std::llround(std::fabs(days - whole) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += days < 0 ? -1 : 1;
  }
  // Civil date from a day count (days from 1970-01-01), proleptic Gregorian.
  long long z = static_cast<long long>(whole) - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return QString::fromLatin1(buffer);
}

}  // namespace pelorin::mdb

namespace pelorin::mdb {
QString IntegerText(long long value) { return Digits(value); }
QString UnsignedText(unsigned long long value) { return Digits(value); }
}  // namespace pelorin::mdb
