#pragma once

// Private to platform/data: reads one table of an Access file, given as bytes,
// through libmdb. No libmdb type leaks out of here.

#include "platform/data/table_data.h"
#include "platform/data/value_text.h"  // the text forms, for tests

#include <QByteArray>
#include <QString>

namespace pelorin::mdb {

// Checks the shape of the file, opens it from memory with libmdb, reads the
// whole of `table` and closes it again. `bytes` is changed (decrypted pages
// of an encoded Jet 3 file). Raises pelorin::Error (Database) whose message
// names `fileName` and the reason. libmdb prints nothing while it runs.
TableData ReadTable(QByteArray& bytes, const QString& fileName, const QString& table);

}  // namespace pelorin::mdb
