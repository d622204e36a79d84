#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace pelorin {

class ElementTable;

// What the parse of one group yields: the characters it used up, without the
// ")" that ended it, and its weight.
struct GroupResult {
  int16_t Consumed = 0;
  double Weight = 0;
};

// The value of the number at the head of `text`; 0 when it begins with none.
// Blanks, tabs and line feeds are ignored wherever they stand, a leading sign
// is honoured, the decimal point is always ".". Overflow beyond a double.
double LeadingNumber(QStringView text);

// Parses the text of one group, up to the ")" that ends it or the end.
GroupResult ParseGroup(QStringView text, const ElementTable& table);

// The formula weight of `text`. Rewrites "[" "{" to "(" and "]" "}" to ")"
// in the caller's own text first, and keeps them so.
double FormulaWeight(QString& text, const ElementTable& table);

}  // namespace pelorin
