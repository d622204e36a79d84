#pragma once

// The text forms of stored numbers. Private to platform/data.

#include <QString>

namespace pelorin::mdb {

// Shortest decimal form with ".", fixed notation from 1e-5 up to 1e15.
QString DoubleText(double value);
QString SingleText(float value);
// Currency, a count of ten-thousandths, as its decimal value: 35000 is "3.5".
QString CurrencyText(long long tenThousandths);
// A date, days since 1899-12-30, as "YYYY-MM-DD hh:mm:ss".
QString DateText(double days);
// Whole numbers.
QString IntegerText(long long value);
QString UnsignedText(unsigned long long value);

}  // namespace pelorin::mdb
