#pragma once

// The rows of a table, read from the file's pages by a reader that checks
// every offset it follows against the page and the row it lies in, so that no
// file, however damaged, makes it read outside its bytes. Private to
// platform/data; libmdb types stay out of here.

#include "platform/data/jet_format.h"
#include "platform/data/table_data.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pelorin::mdb {

// The pages of a whole file, with the bounds of each row on them.
class PageFile {
 public:
  PageFile(const QByteArray& bytes, int version, const QString& fileName);

  const jet::Format& format() const { return format_; }
  int version() const { return version_; }
  const QString& fileName() const { return fileName_; }
  uint32_t PageCount() const { return pageCount_; }
  // The bytes of page `page`, or null when the file ends before it.
  const uint8_t* Page(uint32_t page) const;

  struct Row {
    int start = 0;  // in the page
    int end = 0;    // one past its last byte
    uint16_t flags = 0;
  };
  // Where row `row` of `page` lies; nullopt when the page or the row is not
  // there, or its pointer lies outside the page.
  std::optional<Row> FindRow(uint32_t page, uint32_t row) const;

  uint16_t U16(uint32_t page, int at) const;
  uint32_t U32(uint32_t page, int at) const;

 private:
  const uint8_t* data_;
  qsizetype size_;
  int version_;
  jet::Format format_;
  uint32_t pageCount_;
  QString fileName_;
};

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

// Text of a Jet 3 file, in its code page, and the code page's iconv name.
QString Jet3Text(const char* bytes, qsizetype length, int codePage);
const char* Jet3Charset(int codePage);

// Every row of `table`, from the pages its owned-pages map lists, each field
// given its text form. Raises a Database error naming the structure and the
// page at the first that does not hold together, and when the rows read are
// not as many as the definition counts.
std::vector<std::vector<Field>> ReadRows(const PageFile& file, const TableShape& table, int codePage);

// The pages the owned-pages map of the table whose definition is at
// `definitionPage` lists, in order. Raises a Database error where the map
// cannot be read.
std::vector<uint32_t> OwnedPages(const PageFile& file, uint32_t definitionPage, const QString& what);

}  // namespace pelorin::mdb
