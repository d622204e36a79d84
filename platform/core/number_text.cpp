#include "platform/core/number_text.h"

#include "platform/core/general_number.h"

#include <cmath>

namespace pelorin {

QString GeneralNumberText(double value, int significantDigits, const QLocale& locale) {
  if (!std::isfinite(value)) return locale.toString(value);
  char text[kGeneralNumberChars];
  const char* const end = WriteGeneralNumber(value, significantDigits, text);
  QString result = QString::fromLatin1(text, end - text);
  const QString point = locale.decimalPoint();
  if (point != QLatin1String(".")) result.replace(QLatin1Char('.'), point);
  return result;
}

}  // namespace pelorin
