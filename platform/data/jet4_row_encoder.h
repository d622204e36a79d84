#pragma once

// How the Jet 4 writer encodes the rows of a table. Internal to jet4_writer.

#include "platform/data/jet4_page_builder.h"
#include "platform/data/jet4_table_layout.h"
#include "platform/data/jet4_writer.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace pelorin::jet4::internal {

// One table's rows, with the memos too long to stay in their row moved to
// long-value pages.
class RowEncoder {
 public:
  RowEncoder(const TableLayout& t, PagePacker& longValues) : t_(t), lval_(longValues) {}

  // The row's bytes; raises for values that do not fit their columns, or a
  // row that fits no page. `rowIndex` counts from 0, for messages.
  QByteArray Encode(const std::vector<Value>& values, size_t rowIndex);

 private:
  static QByteArray InlineMemo(const QByteArray& text);
  // A long value that fits one row goes there whole; a longer one is a chain
  // of rows, each led by the pointer to the next.
  QByteArray StoreLongValue(const QByteArray& text);
  QByteArray Assemble(const QByteArray& fixed, const std::vector<QByteArray>& var, const QByteArray& mask) const;

  const TableLayout& t_;
  PagePacker& lval_;
};

}  // namespace pelorin::jet4::internal
