#pragma once

// The rows of a table, read from the file's pages by a reader that checks
// every offset it follows against the page and the row it lies in, so that no
// file, however damaged, makes it read outside its bytes. Private to
// platform/data; libmdb types stay out of here.

#include "platform/data/page_file.h"
#include "platform/data/table_data.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace pelorin::mdb {

// A column as the table definition gives it.
struct ColumnShape {
  QString name;
  uint8_t type = 0;
  int number = 0;       // its bit in the null mask
  int varIndex = 0;     // among the variable columns
  int fixedOffset = 0;  // behind the row's column count
  int size = 0;
  bool fixed = false;
  int scale = 0;  // Numeric
};

struct TableShape {
  QString name;
  QString what;    // for messages: "table \"ATOMS\"", "the catalog"
  QString holder;  // for the count of rows: "the table ATOMS", "the catalog MSysObjects"
  uint32_t definitionPage = 0;
  int varColumnCount = 0;  // variable columns the definition counts
  uint32_t rowCount = 0;   // rows the definition counts
  std::vector<ColumnShape> columns;  // in column-number order
};

// Every row of `table`, from the pages its owned-pages map lists, each field
// given its text form. Raises a Database error naming the structure and the
// page at the first that does not hold together, and when the rows read are
// not as many as the definition counts.
std::vector<std::vector<Field>> ReadRows(const PageFile& file, const TableShape& table, int codePage);

}  // namespace pelorin::mdb
