#include "platform/data/jet4_page_builder.h"

#include "platform/core/error.h"

#include <cstring>

namespace pelorin::jet4::internal {

void Fail(const QString& message) { throw Error(ErrorCode::Database, message); }

void Put16(QByteArray& b, int at, uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
void Put32(QByteArray& b, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void Put64(QByteArray& b, int at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void Append16(QByteArray& b, uint16_t v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void Append32(QByteArray& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// Text as UTF-16LE. Readers take a text that starts with the bytes FF FE for
// compressed text, so one that starts with U+FEFF (whose bytes those are) is
// written in the compressed form instead: the FF FE mark, a zero that turns
// compression off, then the characters as they are. In that form a zero low
// byte would read as another switch, so such a text cannot be written at all.
QByteArray EncodeText(const QString& text, const QString& where) {
  QByteArray out;
  out.reserve(text.size() * 2 + 3);
  const bool marked = !text.isEmpty() && text.front() == QChar(0xFEFF);
  if (marked) {
    out.append(char(0xFF));
    out.append(char(0xFE));
    out.append(char(0));
  }
  for (QChar c : text) {
    const uint16_t u = c.unicode();
    if (marked && (u & 0xFF) == 0)
      Fail(QStringLiteral("%1: a text that begins with U+FEFF cannot also hold U+%2")
               .arg(where)
               .arg(u, 4, 16, QChar('0')));
    Append16(out, u);
  }
  return out;
}

RowPlace PagePacker::Add(QByteArray row) {
  if (row.size() > kMaxRowSize) Fail(QStringLiteral("a row of %1 bytes does not fit a page").arg(row.size()));
  if (pages_.empty() || used_ + row.size() + 2 > kPageRowSpace ||
      pages_.back().size() >= size_t(kMaxRowsPerPage)) {
    pages_.emplace_back();
    used_ = 0;
  }
  used_ += int(row.size()) + 2;
  pages_.back().push_back(std::move(row));
  return {firstPage_ + int(pages_.size()) - 1, int(pages_.back().size()) - 1};
}

std::vector<QByteArray> PagePacker::Render(uint32_t owner) const {
  std::vector<QByteArray> out;
  for (const auto& rows : pages_) {
    QByteArray p(kPageSize, '\0');
    p[0] = char(jet::kDataPage);
    p[1] = 0x01;
    int end = kPageSize;
    int used = 0;
    Put32(p, jet::kDataOwnerOffset, owner);
    Put16(p, kFormat.rowCountOffset, uint16_t(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      end -= int(rows[i].size());
      std::memcpy(p.data() + end, rows[i].constData(), size_t(rows[i].size()));
      Put16(p, kDataHeaderSize + 2 * int(i), uint16_t(end));
      used += int(rows[i].size()) + 2;
    }
    Put16(p, jet::kDataFreeSpaceOffset, uint16_t(kPageRowSpace - used));
    out.push_back(std::move(p));
  }
  return out;
}

QByteArray UsageMap(int startPage, int pageCount) {
  QByteArray m(5 + kMapBits / 8, '\0');
  Put32(m, 1, uint32_t(startPage));
  for (int i = 0; i < pageCount; ++i) m[5 + i / 8] = char(uint8_t(m[5 + i / 8]) | (1u << (i % 8)));
  return m;
}

}  // namespace pelorin::jet4::internal
