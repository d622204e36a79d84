#pragma once

// Private to platform/data: reads one table of an Access file, given as bytes,
// through libmdb. No libmdb type leaks out of here.

#include <QByteArray>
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

// Checks the shape of the file, opens it from memory with libmdb, reads the
// whole of `table` and closes it again. `bytes` is changed (decrypted pages
// of an encoded Jet 3 file). Raises pelorin::Error (Database) whose message
// names `fileName` and the reason. libmdb prints nothing while it runs.
TableData ReadTable(QByteArray& bytes, const QString& fileName, const QString& table);

// The text forms of stored numbers, exposed for tests.
QString DoubleText(double value);
QString SingleText(float value);
QString CurrencyText(long long tenThousandths);
QString DateText(double days);

}  // namespace pelorin::mdb
