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
//
// What it lays out: up to 27 tables (their usage maps share one page), each
// with 1 to 255 columns and up to 512 pages of rows (at most 255 rows a page,
// so up to 130,560 rows); no indexes, no relations. Table and column names
// are 1 to 64 UTF-16 code units of any characters, unique without regard to
// case. Text is stored as UTF-16, uncompressed. A Memo
// stays in its row while the row fits a page and otherwise moves to pages of
// long values, so a memo can be long (up to 16 MB of UTF-16).
//
// Values go into columns that hold them exactly: int32_t into Long, into
// Integer (when it fits 16 bits), Double and Currency; double into Double,
// and into Single only when the single holds it exactly; float into Single
// and Double; Currency into Currency; QString into Text (at most textLength
// characters) and Memo.

enum class ColumnType { Long, Integer, Text, Memo, Double, Single, Currency };

struct Column {
  QString name;
  ColumnType type;
  int textLength = 255;  // characters, for Text columns: 1 to 255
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

// BuildDatabase, written to `path` (replacing any file there, and only once
// the whole file is written). Raises pelorin::Error (Database) as above, and
// for a file that cannot be written, with the path and the system's reason.
void WriteDatabase(const QString& path, const std::vector<Table>& tables);

}  // namespace pelorin::jet4
