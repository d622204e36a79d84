#include "calc/quantity.h"

#include "platform/core/error.h"

#include <cmath>
#include <iterator>

namespace pelorin {

namespace {

struct Unit {
  const char* spelling;  // ASCII, micro as "u"
  Dimension dimension;
  double factor;  // base units in one of it
  bool shown;     // one of the units a figure is written in
};

// Every spelling read, the units written first within each dimension, in
// falling size.
constexpr Unit kUnits[] = {
    {"kg", Dimension::Mass, 1e3, false},
    {"g", Dimension::Mass, 1, true},
    {"mg", Dimension::Mass, 1e-3, true},
    {"ug", Dimension::Mass, 1e-6, true},
    {"ng", Dimension::Mass, 1e-9, false},
    {"kmol", Dimension::Amount, 1e3, false},
    {"mol", Dimension::Amount, 1, true},
    {"mmol", Dimension::Amount, 1e-3, true},
    {"umol", Dimension::Amount, 1e-6, true},
    {"nmol", Dimension::Amount, 1e-9, true},
    {"L", Dimension::Volume, 1, true},
    {"l", Dimension::Volume, 1, false},
    {"dL", Dimension::Volume, 0.1, false},
    {"mL", Dimension::Volume, 1e-3, true},
    {"ml", Dimension::Volume, 1e-3, false},
    {"cm3", Dimension::Volume, 1e-3, false},
    {"uL", Dimension::Volume, 1e-6, true},
    {"ul", Dimension::Volume, 1e-6, false},
    {"M", Dimension::Molarity, 1, true},
    {"mol/L", Dimension::Molarity, 1, false},
    {"mol/l", Dimension::Molarity, 1, false},
    {"mM", Dimension::Molarity, 1e-3, true},
    {"mmol/L", Dimension::Molarity, 1e-3, false},
    {"mmol/l", Dimension::Molarity, 1e-3, false},
    {"uM", Dimension::Molarity, 1e-6, true},
    {"umol/L", Dimension::Molarity, 1e-6, false},
    {"nM", Dimension::Molarity, 1e-9, false},
    {"g/mL", Dimension::Density, 1, true},
    {"g/ml", Dimension::Density, 1, false},
    {"g/cm3", Dimension::Density, 1, false},
    {"kg/L", Dimension::Density, 1, false},
    {"g/L", Dimension::Density, 1e-3, false},
    {"mg/mL", Dimension::Density, 1e-3, false},
    {"mg/L", Dimension::Density, 1e-6, false},
    {"kg/m3", Dimension::Density, 1e-3, false},
    {"", Dimension::Count, 1, true},
    {"%", Dimension::Percent, 1, true},
    {"ppm", Dimension::Ppm, 1, true},
};

// The unit as the table spells it: "µ" and "μ" as "u", "³" as "3".
QString Spelling(QStringView unit) {
  QString spelling = unit.toString();
  spelling.replace(QChar(0x00B5), u'u').replace(QChar(0x03BC), u'u').replace(QChar(0x00B3), u'3');
  return spelling;
}

const Unit* FindUnit(QStringView unit) {
  const QString spelling = Spelling(unit);
  for (const Unit& known : kUnits)
    if (spelling == QLatin1String(known.spelling)) return &known;
  return nullptr;
}

[[noreturn]] void Refuse(const QString& message) { throw Error(ErrorCode::BadQuantity, message); }

// The length of the number at the start of `text`: "2.5" of "2.5 mmol",
// "6.02e23" of "6.02e23 mol"; a sign in front is read too, so that a
// negative amount is refused as negative and not as unreadable.
qsizetype NumberLength(QStringView text) {
  qsizetype at = 0;
  const auto digits = [&] {
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128) ++at;
    return at > start;
  };
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  bool any = digits();
  if (at < text.size() && text[at] == u'.') {
    ++at;
    any = digits() || any;
  }
  if (!any) return 0;
  if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
    const qsizetype mantissaEnd = at;
    ++at;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
    if (!digits()) at = mantissaEnd;
  }
  return at;
}

}  // namespace

QString DimensionName(Dimension dimension) {
  switch (dimension) {
    case Dimension::Mass: return QStringLiteral("mass");
    case Dimension::Amount: return QStringLiteral("amount");
    case Dimension::Volume: return QStringLiteral("volume");
    case Dimension::Molarity: return QStringLiteral("molarity");
    case Dimension::Density: return QStringLiteral("density");
    case Dimension::Count: return QStringLiteral("count");
    case Dimension::Percent: return QStringLiteral("percentage");
    case Dimension::Ppm: return QStringLiteral("parts per million");
  }
  return {};
}

double UnitFactor(QStringView unit, Dimension dimension) {
  const Unit* known = FindUnit(unit);
  return known && known->dimension == dimension ? known->factor : 0;
}

Quantity ReadQuantity(QStringView text) {
  const QStringView trimmed = text.trimmed();
  const qsizetype length = NumberLength(trimmed);
  if (length == 0) Refuse(QStringLiteral("\"%1\" does not start with a number").arg(text));
  bool ok = false;
  const double number = trimmed.left(length).toDouble(&ok);
  if (!ok || !std::isfinite(number)) Refuse(QStringLiteral("\"%1\" is too large a number").arg(text));
  const QStringView unit = trimmed.mid(length).trimmed();
  if (unit.isEmpty()) Refuse(QStringLiteral("\"%1\" has no unit").arg(text));
  // "2,5 g": a comma where the decimal point belongs, in any locale.
  if (unit.size() > 1 && unit[0] == u',' && unit[1].isDigit())
    Refuse(QStringLiteral("\"%1\" has a comma; the decimal point is written \".\"").arg(text));
  const Unit* known = FindUnit(unit);
  if (!known) Refuse(QStringLiteral("\"%1\" is no unit of mass, amount, volume, molarity or density").arg(unit));
  const double value = number * known->factor;
  if (!std::isfinite(value)) Refuse(QStringLiteral("\"%1\" is too large a number").arg(text));
  return {value, known->dimension};
}

Quantity ReadQuantity(QStringView text, Dimension dimension, const QString& what) {
  const Quantity quantity = ReadQuantity(text);
  if (quantity.dimension != dimension)
    Refuse(QStringLiteral("%1 must be a %2, and \"%3\" is a %4")
               .arg(what, DimensionName(dimension), text.trimmed(), DimensionName(quantity.dimension)));
  if (!(quantity.value > 0))
    Refuse(QStringLiteral("%1 must be above 0, and is \"%2\"").arg(what, text.trimmed()));
  return quantity;
}

namespace {

// A table spelling as it is written out: micro as "µ".
QString Spelled(const char* spelling) {
  QString text = QString::fromLatin1(spelling);
  if (text.startsWith(u'u')) text[0] = QChar(0x00B5);
  return text;
}

// The display unit a figure is written in.
const Unit& ShownUnit(double value, Dimension dimension) {
  const Unit* chosen = nullptr;
  for (const Unit& unit : kUnits) {
    if (unit.dimension != dimension || !unit.shown) continue;
    chosen = &unit;
    if (std::abs(value) >= unit.factor * (1 - 1e-12)) break;
  }
  return *chosen;
}

}  // namespace

QString BaseUnitText(Dimension dimension) {
  for (const Unit& unit : kUnits)
    if (unit.dimension == dimension && unit.factor == 1 && unit.shown) return QString::fromLatin1(unit.spelling);
  return {};
}

QString BenchNumberText(double value) {
  if (value == 0) return QStringLiteral("0");
  return QString::number(value, 'g', 6);
}

QString QuantityText(double value, Dimension dimension) {
  const Unit& unit = ShownUnit(value, dimension);
  const QString number = BenchNumberText(value / unit.factor);
  return unit.spelling[0] ? QStringLiteral("%1 %2").arg(number, Spelled(unit.spelling)) : number;
}

QString QuantityText(double value, double uncertainty, Dimension dimension) {
  const Unit& unit = ShownUnit(value, dimension);
  return QStringLiteral("%1 ± %2 %3")
      .arg(BenchNumberText(value / unit.factor), QString::number(uncertainty / unit.factor, 'g', 2),
           Spelled(unit.spelling))
      .trimmed();
}

}  // namespace pelorin
