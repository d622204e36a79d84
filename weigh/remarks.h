#pragma once

#include "calc/weighing.h"
#include "platform/core/general_number.h"

#include <string>
#include <string_view>

namespace pelorin::weigh {

// What a script is told of a line the rules read otherwise than it likely
// means: "position 6: skipped '・5'; position 6: ・ is U+30FB, ...". Built
// as UTF-8 straight into one buffer, where QString::arg and a conversion
// of the whole were most of a remarked line's cost.
class Remarks {
 public:
  Remarks(const Weighing& weighing, const GeneralNumberForm& numbers);
  bool empty() const { return bytes_.empty(); }

  std::string_view bytes() const { return bytes_; }

 private:
  void Begin(int position);
  void AppendUtf8(const QString& text);

  std::string bytes_;
};

}  // namespace pelorin::weigh
