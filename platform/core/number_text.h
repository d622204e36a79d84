#pragma once

#include <QLocale>
#include <QString>

namespace pelorin {

// The general decimal form of a number, the form in which the window shows a
// Double (15 significant digits) or a Single (7): rounded to that many
// significant digits, no trailing zeros, no thousands separators, no leading
// blank, the locale's decimal separator, and "0" for zero.
//
// Exponent form takes over where fixed form would need more digits than the
// precision holds or more than four leading zeros: from 10^digits up
// (1E+15 for doubles, 1E+07 for singles) and below 0.0001 (1E-05). The
// exponent has a sign and at least two digits: 6.02214076E+23.
QString GeneralNumberText(double value, int significantDigits, const QLocale& locale = QLocale());

}  // namespace pelorin
