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

std::vector<std::string_view> Remarks::each() const {
  std::vector<std::string_view> remarks;
  for (std::size_t i = 0; i < starts_.size(); ++i) {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 2 : bytes_.size();
    remarks.push_back(std::string_view(bytes_).substr(starts_[i], end - starts_[i]));
  }
  return remarks;
}

void Remarks::Begin(int position) {
  if (!bytes_.empty()) bytes_ += "; ";
  starts_.push_back(bytes_.size());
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
