#pragma once

// The pages of a file and the bounds of the rows on them, every offset
// checked against the page before it is followed. Private to platform/data.

#include "platform/data/jet_format.h"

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
  int version_;
  jet::Format format_;
  uint32_t pageCount_;
  QString fileName_;
};

// The pages the owned-pages map of the table whose definition is at
// `definitionPage` lists, in order. Raises a Database error where the map
// cannot be read.
std::vector<uint32_t> OwnedPages(const PageFile& file, uint32_t definitionPage, const QString& what);

// "row 3 of page 5", for messages.
QString OnPage(uint32_t page, uint32_t row);

// A Database error: "damaged: " and `what`, naming the file.
[[noreturn]] void Damaged(const PageFile& file, const QString& what);

}  // namespace pelorin::mdb
