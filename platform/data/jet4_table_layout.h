#pragma once

// How the Jet 4 writer lays out a table: each column's type code, place in
// the row and number, and the definition page readers take it from.
// Internal to jet4_writer.

#include "platform/data/jet4_page_builder.h"
#include "platform/data/jet4_writer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace pelorin::jet4::internal {

struct ColumnLayout {
  QString name;
  ColumnType type;
  uint8_t code = 0;
  bool fixed = false;
  uint16_t length = 0;  // bytes of a fixed value, or the text's limit in bytes
  uint16_t number = 0;
  uint16_t varIndex = 0;
  uint16_t fixedOffset = 0;
  int textLength = 0;
};

struct TableLayout {
  QString name;
  std::vector<ColumnLayout> columns;
  int fixedSize = 0;
  int varCount = 0;
};

// Raises for a name readers would refuse: empty, or longer than Access's limit.
void CheckName(const QString& name, const QString& what);

// The layout of a new table, checked: names, the number of columns, text lengths.
TableLayout LayOut(const QString& tableName, const std::vector<Column>& columns);

// The definition page of a table of `rowCount` rows whose usage maps are at
// `ownedMap` and `freeMap`; `system` marks the catalog.
QByteArray TableDefinition(const TableLayout& t, uint32_t rowCount, bool system, RowPlace ownedMap,
                           RowPlace freeMap);

}  // namespace pelorin::jet4::internal
