#include "ui/uncertainty_note.h"

#include "platform/core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pelorin {

namespace {

constexpr double kCoverageFactor = 2;

// printf's digits in the C locale, "e" written "E" as the weight's own
// exponent form writes it.
QString Digits(double value, std::chars_format format, int precision) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr;
  return QString::fromLatin1(buffer, end - buffer).toUpper();
}

// The decimal exponent of `value`'s first digit once rounded to `digits`
// significant digits, and that first digit.
int LeadingExponent(double value, int digits, int* first) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1).ptr;
  *end = '\0';
  *first = buffer[0] - '0';
  return std::atoi(std::strchr(buffer, 'e') + 1);
}

// `value` in fixed form to the place 10^lastPlace, rounded half up from the
// 15 significant digits the weight's own box shows rather than from the
// double: 185.6165, which a double holds as 185.616499999..., is 185.617, as
// a reader rounds what Text2 shows. For magnitudes below 10^15.
QString FixedToPlace(double value, int lastPlace) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14).ptr;
  *end = '\0';
  const std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 14);  // d.dddde±XX
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  // Digit i stands for 10^(exponent - i): those down to 10^lastPlace stay.
  const int keep = exponent - lastPlace + 1;
  std::string units;  // the value in units of 10^lastPlace
  if (keep <= 0) {
    units = keep == 0 && digits[0] >= '5' ? "1" : "0";
  } else if (keep >= int(digits.size())) {
    units = digits + std::string(std::size_t(keep) - digits.size(), '0');
  } else {
    units = digits.substr(0, std::size_t(keep));
    if (digits[std::size_t(keep)] >= '5') {
      int i = int(units.size()) - 1;
      for (; i >= 0 && units[std::size_t(i)] == '9'; --i) units[std::size_t(i)] = '0';
      if (i < 0) units.insert(units.begin(), '1');
      else ++units[std::size_t(i)];
    }
  }
  std::string text;
  if (lastPlace >= 0) {
    text = units == "0" ? units : units + std::string(std::size_t(lastPlace), '0');
  } else {
    const std::size_t decimals = std::size_t(-lastPlace);
    if (units.size() <= decimals) units.insert(0, decimals + 1 - units.size(), '0');
    text = units.substr(0, units.size() - decimals) + '.' + units.substr(units.size() - decimals);
  }
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(text.begin(), '-');
  return QString::fromLatin1(text);
}

}  // namespace

QString ExpandedUncertaintyText(double weight, double standardUncertainty, const QLocale& locale) {
  const double expanded = kCoverageFactor * standardUncertainty;
  QString weightText;
  QString uncertaintyText;
  if (!(expanded > 0) || !std::isfinite(expanded)) {
    // Nothing to round to: an exact weight, or one no double holds.
    weightText = GeneralNumberText(weight, 15, locale);
    uncertaintyText = GeneralNumberText(expanded, 15, locale);
  } else {
    // Rounding decides the digits: 0.00096 is 0.0010 (two digits, since it
    // begins with 1 once rounded), 0.00031 is 0.0003.
    int first = 0;
    int exponent = LeadingExponent(expanded, 2, &first);
    int digits = 2;
    if (first >= 3) {
      exponent = LeadingExponent(expanded, 1, &first);
      digits = first == 1 ? 2 : 1;
    }
    const int lastPlace = exponent - (digits - 1);  // the uncertainty's last digit stands for 10^lastPlace
    if (std::fabs(weight) >= 1e15) {
      // Beyond what fixed form writes without made-up digits: exponent form,
      // the weight with as many digits as reach the uncertainty's last one.
      const int weightExponent = int(std::floor(std::log10(std::fabs(weight))));
      weightText = Digits(weight, std::chars_format::scientific, std::max(0, weightExponent - lastPlace));
      uncertaintyText = Digits(expanded, std::chars_format::scientific, digits - 1);
    } else {
      weightText = FixedToPlace(weight, lastPlace);
      uncertaintyText = FixedToPlace(expanded, lastPlace);
    }
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) {
      weightText.replace(QLatin1Char('.'), point);
      uncertaintyText.replace(QLatin1Char('.'), point);
    }
  }
  return QStringLiteral("%1 ± %2 (k = %3)").arg(weightText, uncertaintyText).arg(kCoverageFactor);
}

QString UncertaintyNote(const WeightUncertainty& uncertainty, const QLocale& locale) {
  if (uncertainty.standard)
    return ExpandedUncertaintyText(uncertainty.standardWeight, *uncertainty.standard, locale) +
           QStringLiteral("\n標準原子量の値（区間は中央）と拡張不確かさ");
  if (!uncertainty.shippedWeight) {
    const QString none = QStringLiteral("不確かさ: 不明\n%1 には標準原子量がありません。").arg(uncertainty.symbol);
    // A whole weight of such an element is the mass number of its
    // longest-lived isotope: a name for the isotope, not a measurement.
    if (uncertainty.tableWeight != std::floor(uncertainty.tableWeight)) return none;
    return none + QStringLiteral("原子量 %1 は最も長寿命の同位体の質量数で、測った値ではないため不確かさがありません。")
                      .arg(GeneralNumberText(uncertainty.tableWeight, 15, locale));
  }
  return QStringLiteral("不確かさ: 不明\n元素表の %1 の原子量 %2 は、付属の元素表の %3 と異なります。")
      .arg(uncertainty.symbol, GeneralNumberText(uncertainty.tableWeight, 15, locale),
           GeneralNumberText(*uncertainty.shippedWeight, 15, locale));
}

}  // namespace pelorin
