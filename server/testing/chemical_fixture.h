#pragma once

// What the tests of the server share: the identifier it serves, the program
// the bus starts and the element table it ships (both of the build tree),
// and the setting in which it remembers the table's path.

#include "platform/settings/settings.h"

#include <QString>

namespace pelorin::fixtures {

inline const QString kIdentifier = QStringLiteral("Pelorin.ChemicalSubstance");
inline const QString kChemical = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical");
inline const QString kShipped = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");

// The setting of the program `chemical`, as its locating and saving steps
// read and write it.
inline void StoreDatabasePath(const QString& path) {
  SaveSetting(QStringLiteral("chemical"), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), path);
}

inline QString StoredDatabasePath() {
  return GetSetting(QStringLiteral("chemical"), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"));
}

}  // namespace pelorin::fixtures
