#pragma once

// The element table the benchmarks weigh on: the shipped chemical.mdb of the
// build tree, or $PELORIN_CHEMICAL_MDB, open for the whole program.

#include "elements/testing/atoms_file.h"

#include <QString>

#include <cstdlib>

namespace pelorin::benchmarks {

inline QString ShippedTablePath() {
  if (const char* path = std::getenv("PELORIN_CHEMICAL_MDB")) return QString::fromLocal8Bit(path);
  return QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");
}

inline const ElementTable& ShippedTable() {
  static const fixtures::OpenedTable shipped(ShippedTablePath());
  return shipped.table();
}

}  // namespace pelorin::benchmarks
