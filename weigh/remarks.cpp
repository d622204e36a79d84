#include "weigh/remarks.h"

#include <charconv>

namespace pelorin::weigh {

Remarks::Remarks(const Weighing& weighing, const GeneralNumberForm& numbers) {
  if (weighing.skipped.empty() && weighing.hints.empty()) return;
  // A remark or two is about this long: one allocation, where growing
  // the text took three.
  bytes_.reserve(256);
  for (const SkippedRun& run : weighing.skipped) {
    if (!IsTellingRun(run)) continue;
    Begin(run.position);
    bytes_ += "skipped '";
    AppendUtf8(run.text);
    bytes_ += '\'';
  }
  for (const FormulaHint& hint : weighing.hints) {
    Begin(hint.position);
    AppendUtf8(HintSentence(hint, HintLanguage::English, numbers));
  }
}

void Remarks::Begin(int position) {
  if (!bytes_.empty()) bytes_ += "; ";
  bytes_ += "position ";
  char digits[16];
  bytes_.append(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, position).ptr - digits));
  bytes_ += ": ";
}
void Remarks::AppendUtf8(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  bytes_.append(utf8.constData(), std::size_t(utf8.size()));
}

}  // namespace pelorin::weigh
