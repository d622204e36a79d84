#pragma once

// What a read of one table yields, and how a read says that it failed.
// Private to platform/data.

#include "platform/core/error.h"

#include <QString>

#include <vector>

namespace pelorin::mdb {

// One field as read: its text form, or null, or a value that has no text form
// (binary and OLE data).
struct Field {
  enum class Kind : unsigned char { Text, Null, NoText };
  Kind kind = Kind::Null;
  QString text;
};

struct TableData {
  std::vector<QString> columnNames;
  // rows[r][c], in the table's own order.
  std::vector<std::vector<Field>> rows;
};

// Every failure to read a file: a Database error naming the file and why.
[[noreturn]] inline void Fail(const QString& fileName, const QString& reason) {
  throw Error(ErrorCode::Database,
              QStringLiteral("Cannot read the database file \"%1\": %2").arg(fileName, reason));
}

}  // namespace pelorin::mdb
