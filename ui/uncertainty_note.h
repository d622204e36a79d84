#pragma once

#include "calc/weighing.h"

#include <QLocale>
#include <QString>

namespace pelorin {

// The weight with its expanded uncertainty (k = 2), both rounded as a
// measurement result is written: the uncertainty to two significant digits
// when they begin with 1 or 2 (where one digit would be off by up to a
// quarter) and to one otherwise, the weight to the same last place, the
// locale's decimal separator and no thousands separators:
//   18.015 with u = 0.000264 gives "18.0150 ± 0.0005 (k = 2)"
//   58.933194 with u = 1.7e-6 gives "58.933194 ± 0.000003 (k = 2)"
//   207.2 with u = 0.52 gives "207.2 ± 1.0 (k = 2)"
QString ExpandedUncertaintyText(double weight, double standardUncertainty, const QLocale& locale);

// The window's Japanese note beside the composition: that text of the
// weight from the standard atomic weights' own values (an interval's
// midpoint), which the range is about, and what it is; or why the
// uncertainty is unknown.
QString UncertaintyNote(const WeightUncertainty& uncertainty, const QLocale& locale);

}  // namespace pelorin
