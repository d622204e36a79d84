#pragma once

#include "calc/weighing.h"

#include <QString>

#include <vector>

namespace pelorin {

// The window's short Japanese note beside the composition table: which
// characters the weight rules passed over in Text1, then one sentence for
// each hint on what was read and what to type instead. Runs of white space
// alone change no weight and are not mentioned; empty when there is nothing
// else to say.
//   "CuSO4・5H2O" gives "「・5」は読み飛ばしました。「・」は全角の中黒で区切り
//   ではありません（半角中黒「･」なら「CuSO4･5H2O」、249.677）。"
QString FormulaNote(const std::vector<SkippedRun>& runs, const std::vector<FormulaHint>& hints);

}  // namespace pelorin
