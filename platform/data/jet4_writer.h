#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace pelorin::jet4 {

// A small writer of new Jet 4 (Access 2000) database files: enough to make
// the shipped element table and the test fixtures as real Access files,
// which libmdb and other readers open as they would any file Access wrote.

enum class ColumnType { Long, Integer, Text, Memo, Double, Single, Currency };

struct Column {
  QString name;
  ColumnType type;
  int textLength = 255;  // characters, for Text columns
};

// Currency is a count of ten-thousandths, as stored: 3.5 is Currency{35000}.
struct Currency {
  int64_t tenThousandths;
};

// std::monostate is a null field.
using Value = std::variant<std::monostate, int32_t, double, float, Currency, QString>;

struct Table {
  QString name;
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;
};

// The whole file as bytes. Raises pelorin::Error (Database) for a table that
// cannot be written: a value that does not fit its column, a row of the wrong
// width, more data than the writer lays out.
QByteArray BuildDatabase(const std::vector<Table>& tables);

// BuildDatabase, written to `path` (replacing any file there).
void WriteDatabase(const QString& path, const std::vector<Table>& tables);

}  // namespace pelorin::jet4
