#pragma once

#include "calc/formula_details.h"

#include <QString>

#include <vector>

namespace pelorin {

// The window's short Japanese note on what the weight rules passed over in
// Text1, from the runs the calculation reports: which characters were
// skipped, and for the common look-alikes what to type instead. Runs of
// white space alone change no weight and are not mentioned; empty when
// nothing else was skipped.
//   "CuSO4・H2O" gives "「・」は読み飛ばしました。水和物の区切りは「･」か「+」です。"
QString SkippedHint(const std::vector<SkippedRun>& runs);

}  // namespace pelorin
