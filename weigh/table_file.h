#pragma once

#include "elements/element_table.h"
#include "platform/data/data_control.h"

#include <QString>

#include <memory>
#include <optional>

namespace pelorin {

// The element table a command line weighs on, open for its whole run: the
// file named with --table, or the one the window would use (the remembered
// file, or the one beside the executable), never asked for.
class TableFile {
 public:
  // The table, or none after telling why on stderr as "`command`: ...": a
  // missing file, or one the database engine cannot read.
  static std::unique_ptr<TableFile> Open(const std::optional<QString>& named, const char* command);

  const ElementTable& table() const { return table_; }

 private:
  TableFile() = default;

  DataControl view_;
  ElementTable table_{[this]() -> DataControl& { return view_; }};
};

}  // namespace pelorin
