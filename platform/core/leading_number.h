#pragma once

#include <QStringView>

namespace pelorin {

// The value of the number at the head of `text`; 0 when it begins with none.
// Blanks, tabs and line feeds are ignored wherever they stand, one leading
// "+" or "-" is honoured, the decimal point is always "." whatever the
// locale, and the number ends at the first character that cannot continue
// it (a second "." included). A decimal exponent ("E" or "e", an optional
// sign and at least one digit) is read too, since a numeric WEIGHT may be
// written that way; radix prefixes are not. A value beyond the range of a
// double raises ErrorCode::Overflow; one too small for a double gives 0.
//
// The calculation reads every coefficient and subscript with it, and the
// element table every WEIGHT: it lives below both, since the element table
// must not depend on the calculation.
double LeadingNumber(QStringView text);

}  // namespace pelorin
