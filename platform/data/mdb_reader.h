#pragma once

// Private to platform/data: reads one table of an Access file, given as bytes:
// libmdb parses the header and the table definitions, the row reader reads
// the rows. No libmdb type leaks out of here.

#include "platform/data/table_data.h"
#include "platform/data/value_text.h"  // the text forms, for tests

#include <QByteArray>
#include <QString>

namespace pelorin::mdb {

// Checks the shape of the file, opens it from memory with libmdb, reads the
// whole of `table` and closes it again. `bytes` is changed (decrypted pages
// of an encoded Jet 3 or Jet 4 file). Raises pelorin::Error (Database) whose
// message names `fileName` and the reason: the structure and page that do
// not hold together, a table that reads fewer or more rows than its
// definition counts, a warning of libmdb, an encrypted file. libmdb prints
// nothing while it runs.
TableData ReadTable(QByteArray& bytes, const QString& fileName, const QString& table);

}  // namespace pelorin::mdb
