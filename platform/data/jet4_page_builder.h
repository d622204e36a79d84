#pragma once

// What the Jet 4 writer's files are made of: the little-endian numbers and
// UTF-16 texts in them, and pages of rows. Internal to jet4_writer.

#include "platform/data/jet_format.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace pelorin::jet4::internal {

constexpr jet::Format kFormat = jet::kJet4Format;
constexpr int kPageSize = kFormat.pageSize;
constexpr int kDataHeaderSize = kFormat.rowCountOffset + 2;  // up to the first row pointer
constexpr int kPageRowSpace = kPageSize - kDataHeaderSize;  // 4082
constexpr int kMaxRowSize = kPageRowSpace - 2;            // a row alone on a page
constexpr int kMaxRowsPerPage = jet::kMaxRowsPerPage;     // a row pointer's row byte
constexpr int kMapBits = 64 * 8;                           // pages one usage map row covers

// A table that cannot be written: pelorin::Error (Database) with `message`.
[[noreturn]] void Fail(const QString& message);

void Put16(QByteArray& b, int at, uint16_t v);
void Put32(QByteArray& b, int at, uint32_t v);
void Put64(QByteArray& b, int at, uint64_t v);
void Append16(QByteArray& b, uint16_t v);
void Append32(QByteArray& b, uint32_t v);

// Text as UTF-16LE; `where` names the field in the message of a text that
// cannot be written.
QByteArray EncodeText(const QString& text, const QString& where);

// Where a row lands: page number within the file and row number on its page.
struct RowPlace {
  int page;
  int row;
  uint32_t Pointer() const { return (uint32_t(page) << 8) | uint32_t(row); }
};

// Rows packed onto consecutive pages of one kind, first row at the page's end.
class PagePacker {
 public:
  explicit PagePacker(int firstPage) : firstPage_(firstPage) {}

  RowPlace Add(QByteArray row);

  // An empty table still gets its one page of rows, as a new table has.
  void EnsurePage() {
    if (pages_.empty()) pages_.emplace_back();
  }

  QByteArray& RowAt(RowPlace p) { return pages_[size_t(p.page - firstPage_)][size_t(p.row)]; }
  int PageCount() const { return int(pages_.size()); }

  // The pages as bytes; `owner` fills bytes 4..7 (a definition page or "LVAL").
  std::vector<QByteArray> Render(uint32_t owner) const;

 private:
  int firstPage_;
  int used_ = 0;
  std::vector<std::vector<QByteArray>> pages_;
};

// A usage map of the first kind: a start page and a bitmap of the 512 pages
// from there.
QByteArray UsageMap(int startPage, int pageCount);

}  // namespace pelorin::jet4::internal
