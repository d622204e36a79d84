#pragma once

#include "platform/core/leading_number.h"
#include "elements/element_table.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace pelorin {

// What the parse of one group yields: the characters it used up, without the
// ")" that ended it, and its weight.
struct GroupResult {
  int16_t Consumed = 0;
  double Weight = 0;
};

// Parses the text of one group, up to the ")" that ends it or the end of
// `text`, and leaves `text` as it is. Inner groups are parsed as if by a call
// of ParseGroup on the text behind their "(", without using the machine
// stack: a nesting depth of 16,383 is the deepest whose count still fits in
// 16 bits, and the first "(" beyond it raises the overflow error that the
// count would raise at the latest when that group closed.
// Raises ErrorCode::Overflow for a count past 32,767, a rest longer than
// 32,767 characters handed to FindElementSymbol, and a sum, product or
// number beyond the range of a double; errors of `table` pass unchanged.
GroupResult ParseGroup(QStringView text, const ElementTable& table);

// The formula weight of `text`. Rewrites "[" "{" to "(" and "]" "}" to ")"
// in the caller's own text first, and keeps them so, even where a later
// step raises. A bracket found past position 32,767 raises the overflow
// error; the replacements made before it stay.
double FormulaWeight(QString& text, const ElementTable& table);

}  // namespace pelorin
