#include "platform/data/page_file.h"

#include "platform/data/table_data.h"

#include <algorithm>

namespace pelorin::mdb {

PageFile::PageFile(const QByteArray& bytes, int version, const QString& fileName)
    : data_(reinterpret_cast<const uint8_t*>(bytes.constData())),
      version_(version),
      format_(jet::FormatOf(version)),
      pageCount_(static_cast<uint32_t>(std::min<qsizetype>(bytes.size() / jet::FormatOf(version).pageSize,
                                                           qsizetype{0xFFFFFFFF}))),
      fileName_(fileName) {}

const uint8_t* PageFile::Page(uint32_t page) const {
  if (page >= pageCount_) return nullptr;
  return data_ + static_cast<qsizetype>(page) * format_.pageSize;
}

uint16_t PageFile::U16(uint32_t page, int at) const {
  const uint8_t* p = Page(page);
  if (!p || at < 0 || at + 2 > format_.pageSize) return 0;
  return static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
}

uint32_t PageFile::U32(uint32_t page, int at) const {
  return U16(page, at) | (static_cast<uint32_t>(U16(page, at + 2)) << 16);
}

std::optional<PageFile::Row> PageFile::FindRow(uint32_t page, uint32_t row) const {
  if (!Page(page) || row >= static_cast<uint32_t>(jet::kMaxRowsPerPage)) return std::nullopt;
  const int rco = format_.rowCountOffset;
  const int count = U16(page, rco);
  const int firstRow = rco + 2 + 2 * count;  // the first byte behind the row pointers
  if (static_cast<int>(row) >= count || firstRow > format_.pageSize) return std::nullopt;
  const uint16_t pointer = U16(page, rco + 2 + 2 * static_cast<int>(row));
  const int start = pointer & jet::kRowOffsetMask;
  const int end = row == 0 ? format_.pageSize : (U16(page, rco + 2 * static_cast<int>(row)) & jet::kRowOffsetMask);
  if (start < firstRow || start > end || end > format_.pageSize) return std::nullopt;
  return Row{start, end, static_cast<uint16_t>(pointer & ~jet::kRowOffsetMask)};
}

[[noreturn]] void Damaged(const PageFile& file, const QString& what) {
  Fail(file.fileName(), QStringLiteral("damaged: ") + what);
}

QString OnPage(uint32_t page, uint32_t row) {
  return QStringLiteral("row %1 of page %2").arg(row).arg(page);
}

namespace {

// ---- usage maps ----

void AddBitmap(const uint8_t* bits, int bytes, uint64_t firstPage, std::vector<uint32_t>& pages) {
  for (int i = 0; i < bytes; ++i) {
    if (!bits[i]) continue;
    for (int b = 0; b < 8; ++b)
      if (bits[i] & (1u << b)) {
        const uint64_t page = firstPage + static_cast<uint64_t>(i) * 8 + static_cast<uint64_t>(b);
        if (page <= UINT32_MAX) pages.push_back(static_cast<uint32_t>(page));
      }
  }
}

}  // namespace

std::vector<uint32_t> OwnedPages(const PageFile& file, uint32_t definitionPage, const QString& what) {
  const uint32_t pointer = file.U32(definitionPage, file.format().ownedMapOffset);
  const uint32_t mapPage = pointer >> 8;
  const std::optional<PageFile::Row> row = file.FindRow(mapPage, pointer & 0xFF);
  if (!row || row->end - row->start < 1)
    Damaged(file, QStringLiteral("the page map of %1 is missing (%2)").arg(what, OnPage(mapPage, pointer & 0xFF)));
  const uint8_t* map = file.Page(mapPage) + row->start;
  const int length = row->end - row->start;
  std::vector<uint32_t> pages;
  if (map[0] == jet::kInlineMap) {
    if (length < jet::kInlineMapBitmapOffset)
      Damaged(file, QStringLiteral("the page map of %1 on page %2 is cut short").arg(what).arg(mapPage));
    const uint32_t first = map[1] | (map[2] << 8) | (map[3] << 16) | (static_cast<uint32_t>(map[4]) << 24);
    AddBitmap(map + jet::kInlineMapBitmapOffset, length - jet::kInlineMapBitmapOffset, first, pages);
  } else if (map[0] == jet::kPageMap) {
    // Each page named here holds the bitmap of the next stretch of pages.
    const uint64_t perPage = static_cast<uint64_t>(file.format().pageSize - jet::kMapPageBitmapOffset) * 8;
    for (int i = 0; 1 + 4 * i + 4 <= length; ++i) {
      const uint8_t* p = map + 1 + 4 * i;
      const uint32_t bitmapPage = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      if (bitmapPage == 0) continue;
      const uint8_t* bitmap = file.Page(bitmapPage);
      if (!bitmap)
        Damaged(file, QStringLiteral("page %1 of the page map of %2 lies beyond the end of the file")
                          .arg(bitmapPage)
                          .arg(what));
      AddBitmap(bitmap + jet::kMapPageBitmapOffset, file.format().pageSize - jet::kMapPageBitmapOffset,
                perPage * static_cast<uint64_t>(i), pages);
    }
  } else {
    Damaged(file, QStringLiteral("the page map of %1 on page %2 has the unknown type %3")
                      .arg(what)
                      .arg(mapPage)
                      .arg(map[0]));
  }
  return pages;
}

}  // namespace pelorin::mdb
