#pragma once

#include "elements/element_table.h"
#include "platform/data/data_control.h"
#include "platform/data/jet4_writer.h"

#include <QTemporaryDir>

namespace pelorin::fixtures {

// A real Access file holding one ATOMS table, written by the Jet 4 writer
// into a folder of its own and opened through a real data-source control,
// with the element table over it: what the calculator reads chemical.mdb
// through, made small enough to show one case.
class AtomsFile {
 public:
  explicit AtomsFile(const jet4::Table& atoms) {
    const QString path = dir_.filePath(QStringLiteral("atoms.mdb"));
    jet4::WriteDatabase(path, {atoms});
    view_.DatabaseName = path;
    view_.RecordSource = QStringLiteral("ATOMS");
    view_.Refresh();
  }

  const ElementTable& table() const { return table_; }
  DataControl& view() { return view_; }

 private:
  QTemporaryDir dir_;
  DataControl view_;
  ElementTable table_{[this]() -> DataControl& { return view_; }};
};

}  // namespace pelorin::fixtures
