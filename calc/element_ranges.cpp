#include "calc/element_ranges.h"

#include "platform/core/error.h"

#include <QRegularExpression>

namespace pelorin {

namespace {

[[noreturn]] void Refuse(const QString& why) { throw Error(ErrorCode::BadQuery, why); }

int Count(QStringView digits, QStringView piece) {
  bool ok = false;
  const int count = digits.toInt(&ok);
  if (!ok || count > kMostAtomsInRange)
    Refuse(QStringLiteral("The range '%1' counts past %2 atoms").arg(piece.toString()).arg(kMostAtomsInRange));
  return count;
}

}  // namespace

QString DefaultElementRanges() { return QStringLiteral("C0-80 H0-160 N0-15 O0-25 P0-4 S0-4"); }

std::vector<ElementRange> ParseElementRanges(QStringView text) {
  // "C0-80": a symbol, its least count and its most; "Cl2": exactly two.
  static const QRegularExpression piecePattern(QStringLiteral("^([A-Z][a-z]{0,2})(\\d+)(?:-(\\d+))?$"));
  std::vector<ElementRange> ranges;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  for (const QString& trimmed : text.toString().split(blanks, Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = piecePattern.match(trimmed);
    if (!match.hasMatch())
      Refuse(QStringLiteral("'%1' is no element range: write a symbol and its counts, as C0-80").arg(trimmed));
    ElementRange range{match.captured(1), Count(match.capturedView(2), trimmed), 0};
    range.maximum = match.hasCaptured(3) ? Count(match.capturedView(3), trimmed) : range.minimum;
    if (range.minimum > range.maximum)
      Refuse(QStringLiteral("The range '%1' has its least count above its most").arg(trimmed));
    for (const ElementRange& earlier : ranges)
      if (earlier.symbol == range.symbol)
        Refuse(QStringLiteral("%1 has two ranges; give each element one").arg(range.symbol));
    ranges.push_back(range);
  }
  if (ranges.empty()) Refuse(QStringLiteral("No element range was given: write them as C0-80 H0-160"));
  return ranges;
}

}  // namespace pelorin
