#include "platform/core/number_text.h"

#include "platform/core/general_number.h"

#include <string_view>

namespace pelorin {

QString GeneralNumberText(double value, int significantDigits, const QLocale& locale) {
  const GeneralNumberForm::Text text = GeneralNumberForm(locale).Write(value, significantDigits);
  const std::string_view bytes = text.view();
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace pelorin
