#include "platform/data/row_reader.h"

#include "platform/data/jet_text.h"
#include "platform/data/value_text.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <set>

namespace pelorin::mdb {

namespace {

Field TextField(QString text) { return Field{Field::Kind::Text, std::move(text)}; }

// The fields of one table, read row by row; every read is checked against
// the row it lies in.
class RowCracker {
 public:
  RowCracker(const PageFile& file, const TableShape& table, int codePage)
      : file_(file), table_(table), codePage_(codePage), jet3_(file.version() == jet::kVersionJet3) {}

  std::vector<Field> Crack(uint32_t page, uint32_t rowNumber, const PageFile::Row& row) {
    page_ = page;
    rowNumber_ = rowNumber;
    p_ = file_.Page(page);
    const int s = row.start;
    const int e = row.end;
    const int ccs = file_.format().rowColumnCountSize;
    if (e - s < ccs + 1) Bad(QStringLiteral("is too short for a row"));
    const int rowColumns = jet3_ ? p_[s] : (p_[s] | (p_[s + 1] << 8));
    const int mask = (rowColumns + 7) / 8;
    if (ccs + mask > e - s) Bad(QStringLiteral("has a null mask longer than the row"));
    const uint8_t* nullMask = p_ + e - mask;

    // The table of variable columns, at the end of the row before the mask.
    int rowVar = 0;
    std::vector<int> offsets;  // relative to the row start; rowVar + 1 of them
    int tableStart = e - mask;  // the lowest byte of the row's trailing tables
    if (table_.varColumnCount > 0) {
      if (jet3_) CrackJet3(s, e, mask, rowVar, offsets, tableStart);
      else CrackJet4(s, e, mask, rowVar, offsets, tableStart);
    }
    if (rowVar > rowColumns) Bad(QStringLiteral("counts more variable columns than columns"));
    const int rowFixed = rowColumns - rowVar;

    std::vector<Field> fields(table_.columns.size());
    int fixedFound = 0;
    for (size_t i = 0; i < table_.columns.size(); ++i) {
      const ColumnShape& c = table_.columns[i];
      const bool inMask = c.number >= 0 && c.number / 8 < mask;
      const bool bit = inMask && (nullMask[c.number / 8] & (1u << (c.number % 8)));
      if (c.type == jet::kBoolean) {
        // A Boolean lives in the null mask and is never null.
        fields[i] = TextField(bit ? QStringLiteral("True") : QStringLiteral("False"));
        if (c.fixed && fixedFound < rowFixed) ++fixedFound;
        continue;
      }
      int start = 0;
      int size = 0;
      bool present = false;
      if (c.fixed && fixedFound < rowFixed) {
        ++fixedFound;
        start = s + ccs + c.fixedOffset;
        size = c.size;
        present = true;
        if (c.fixedOffset < 0 || size < 0 || start + size > tableStart)
          Bad(QStringLiteral("holds the value of column \"%1\" outside the row").arg(c.name));
      } else if (!c.fixed && c.varIndex >= 0 && c.varIndex < rowVar) {
        const int from = offsets[static_cast<size_t>(c.varIndex)];
        const int to = offsets[static_cast<size_t>(c.varIndex) + 1];
        start = s + from;
        size = to - from;
        present = true;
        if (from < ccs || to < from || s + to > tableStart)
          Bad(QStringLiteral("holds the value of column \"%1\" outside the row").arg(c.name));
      }
      if (!present || !bit) continue;  // null
      fields[i] = Value(c, start, size);
    }
    return fields;
  }

 private:
  [[noreturn]] void Bad(const QString& what) const {
    Damaged(file_, QStringLiteral("%1 of %2 %3").arg(OnPage(page_, rowNumber_), table_.what, what));
  }

  void CrackJet4(int s, int e, int mask, int& rowVar, std::vector<int>& offsets, int& tableStart) const {
    const int countAt = e - mask - 2;
    if (countAt < s + 2) Bad(QStringLiteral("has no count of variable columns"));
    rowVar = p_[countAt] | (p_[countAt + 1] << 8);
    // rowVar offsets and the end of the variable data, each two bytes.
    tableStart = countAt - 2 * (rowVar + 1);
    if (tableStart < s + 2) Bad(QStringLiteral("has a table of variable columns longer than the row"));
    offsets.resize(static_cast<size_t>(rowVar) + 1);
    for (int i = 0; i <= rowVar; ++i) {
      const int at = countAt - 2 - 2 * i;
      offsets[static_cast<size_t>(i)] = p_[at] | (p_[at + 1] << 8);
    }
  }

  // Jet 3 keeps one byte per offset, and a "jump" byte for every 256 bytes
  // of row, naming the first column whose offset lies beyond the next 256.
  void CrackJet3(int s, int e, int mask, int& rowVar, std::vector<int>& offsets, int& tableStart) const {
    const int last = e - 1;
    const int countAt = last - mask;
    if (countAt < s + 1) Bad(QStringLiteral("has no count of variable columns"));
    rowVar = p_[countAt];
    const int rowLength = e - s;
    int jumps = (rowLength - 1) / 256;
    int columnTable = countAt - jumps - 1;
    // A last jump that points past the offsets is padding.
    if (jumps > 0 && (columnTable - s - rowVar) / 256 < jumps) {
      --jumps;
      columnTable = countAt - jumps - 1;
    }
    tableStart = columnTable - rowVar;
    if (tableStart < s + 1) Bad(QStringLiteral("has a table of variable columns longer than the row"));
    offsets.resize(static_cast<size_t>(rowVar) + 1);
    int used = 0;
    for (int i = 0; i <= rowVar; ++i) {
      while (used < jumps && i == p_[countAt - used - 1]) ++used;
      offsets[static_cast<size_t>(i)] = p_[columnTable - i] + used * 256;
    }
  }

  // The text form of a value that is present.
  Field Value(const ColumnShape& c, int start, int size) {
    const uint8_t* v = p_ + start;
    auto need = [&](int width) {
      if (size < width)
        Bad(QStringLiteral("gives column \"%1\" %2 bytes where its type needs %3").arg(c.name).arg(size).arg(width));
    };
    auto le = [&](int width) {
      uint64_t x = 0;
      for (int i = width - 1; i >= 0; --i) x = (x << 8) | v[i];
      return x;
    };
    switch (c.type) {
      case jet::kByte: need(1); return TextField(UnsignedText(v[0]));
      case jet::kInteger: need(2); return TextField(IntegerText(static_cast<int16_t>(le(2))));
      case jet::kLong:
      case jet::kComplex: need(4); return TextField(IntegerText(static_cast<int32_t>(le(4))));
      case jet::kSingle: need(4); return TextField(SingleText(std::bit_cast<float>(static_cast<uint32_t>(le(4)))));
      case jet::kDouble: need(8); return TextField(DoubleText(std::bit_cast<double>(le(8))));
      case jet::kDateTime: need(8); return TextField(DateText(std::bit_cast<double>(le(8))));
      case jet::kCurrency: need(8); return TextField(CurrencyText(static_cast<long long>(le(8))));
      case jet::kGuid: need(16); return TextField(GuidText(v));
      case jet::kNumeric: need(17); return TextField(NumericText(v, c.scale));
      case jet::kText: return TextField(DecodeText(v, size));
      case jet::kMemo: return TextField(Memo(c, v, size));
      default: return Field{Field::Kind::NoText, {}};
    }
  }

  QString DecodeText(const uint8_t* p, qsizetype length) const {
    if (jet3_) return Jet3Text(reinterpret_cast<const char*>(p), length, codePage_);
    return Jet4Text(p, length);
  }

  static QString GuidText(const uint8_t* k) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", k[3], k[2], k[1],
                  k[0], k[5], k[4], k[7], k[6], k[8], k[9], k[10], k[11], k[12], k[13], k[14], k[15]);
    return QString::fromLatin1(buffer);
  }

  // A Numeric: a sign byte, then a 128-bit magnitude as four 32-bit words,
  // most significant first, each little-endian; `scale` digits behind the
  // decimal point.
  static QString NumericText(const uint8_t* v, int scale) {
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word) {
      const uint8_t* w = v + 1 + 4 * word;
      magnitude = (magnitude << 32) | (w[0] | (w[1] << 8) | (w[2] << 16) | (static_cast<uint32_t>(w[3]) << 24));
    }
    QString digits;
    do {
      digits.prepend(QLatin1Char(static_cast<char>('0' + static_cast<int>(magnitude % 10))));
      magnitude /= 10;
    } while (magnitude != 0);
    scale = std::clamp(scale, 0, 38);
    if (scale > 0) {
      if (digits.size() <= scale) digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
      digits.insert(digits.size() - scale, QLatin1Char('.'));
      while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
      if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    }
    if ((v[0] & 0x80) && digits != QLatin1String("0")) digits.prepend(QLatin1Char('-'));
    return digits;
  }

  // A Memo: inline in its row, or in one row of a long-value page, or in a
  // chain of such rows, each led by the pointer to the next.
  QString Memo(const ColumnShape& c, const uint8_t* v, int size) {
    if (size < jet::kLongValueHeadSize)
      Bad(QStringLiteral("gives memo column \"%1\" %2 bytes, fewer than its head").arg(c.name).arg(size));
    const uint32_t head = v[0] | (v[1] << 8) | (v[2] << 16) | (static_cast<uint32_t>(v[3]) << 24);
    const uint32_t pointer = v[4] | (v[5] << 8) | (v[6] << 16) | (static_cast<uint32_t>(v[7]) << 24);
    const uint32_t length = head & jet::kLongValueLengthMask;
    if (head & jet::kLongValueInline)
      return DecodeText(v + jet::kLongValueHeadSize, size - jet::kLongValueHeadSize);
    if (head & jet::kLongValueOneRow) {
      const uint8_t* p = nullptr;
      const int n = LongValueRow(c, pointer, &p);
      return DecodeText(p, n);
    }
    if ((head & jet::kLongValueFlagsMask) != 0)
      Bad(QStringLiteral("gives memo column \"%1\" the unknown kind %2").arg(c.name).arg(head >> 24));
    QByteArray bytes;
    for (uint32_t next = pointer; next != 0;) {
      const uint8_t* p = nullptr;
      const int n = LongValueRow(c, next, &p);
      if (n < 4) Bad(QStringLiteral("has a memo in column \"%1\" with a part too short").arg(c.name));
      next = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      if (bytes.size() + n - 4 > static_cast<qsizetype>(length))
        Bad(QStringLiteral("has a memo in column \"%1\" longer than its length %2").arg(c.name).arg(length));
      bytes.append(reinterpret_cast<const char*>(p + 4), n - 4);
    }
    if (bytes.size() != static_cast<qsizetype>(length))
      Bad(QStringLiteral("has a memo in column \"%1\" of %2 bytes where its length says %3")
              .arg(c.name)
              .arg(bytes.size())
              .arg(length));
    return DecodeText(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  }

  // The bytes of the long-value row `pointer` names; their count. Each such
  // row belongs to one value: one that is reached twice, from a loop or from
  // another value, is damage (and would let a small file make a large text).
  int LongValueRow(const ColumnShape& c, uint32_t pointer, const uint8_t** bytes) {
    if (!longValueRows_.insert(pointer).second)
      Bad(QStringLiteral("has a memo in column \"%1\" whose part, %2, is another's or its own again")
              .arg(c.name, OnPage(pointer >> 8, pointer & 0xFF)));
    const uint32_t page = pointer >> 8;
    const std::optional<PageFile::Row> row = file_.FindRow(page, pointer & 0xFF);
    if (!row || file_.Page(page)[0] != jet::kDataPage)
      Bad(QStringLiteral("has a memo in column \"%1\" whose part, %2, is missing")
              .arg(c.name, OnPage(page, pointer & 0xFF)));
    *bytes = file_.Page(page) + row->start;
    return row->end - row->start;
  }

  const PageFile& file_;
  const TableShape& table_;
  int codePage_;
  bool jet3_;
  uint32_t page_ = 0;
  uint32_t rowNumber_ = 0;
  const uint8_t* p_ = nullptr;
  std::set<uint32_t> longValueRows_;  // every long-value row read so far
};

// "the table ATOMS holds 118 rows"
QString Holds(const TableShape& t) {
  return QStringLiteral("%1 holds %2 %3")
      .arg(t.holder)
      .arg(t.rowCount)
      .arg(t.rowCount == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

bool OwnedBy(const PageFile& file, uint32_t page, uint32_t definitionPage) {
  const uint8_t* p = file.Page(page);
  return p && p[0] == jet::kDataPage && file.U32(page, jet::kDataOwnerOffset) == definitionPage;
}

}  // namespace

std::vector<std::vector<Field>> ReadRows(const PageFile& file, const TableShape& table, int codePage) {
  const QString& what = table.what;
  RowCracker cracker(file, table, codePage);
  std::vector<std::vector<Field>> rows;
  QString lost;  // why rows are missing, when they are
  for (const uint32_t page : OwnedPages(file, table.definitionPage, what)) {
    if (!file.Page(page)) {
      lost = QStringLiteral("page %1 of its page map lies beyond the end of the file").arg(page);
      break;  // so does every later one
    }
    if (!OwnedBy(file, page, table.definitionPage))
      Damaged(file, QStringLiteral("page %1, which the page map of %2 lists, is not one of its pages").arg(page).arg(what));
    const int count = file.U16(page, file.format().rowCountOffset);
    if (count > jet::kMaxRowsPerPage || file.format().rowCountOffset + 2 + 2 * count > file.format().pageSize)
      Damaged(file, QStringLiteral("page %1 of %2 counts %3 rows, more than a page holds").arg(page).arg(what).arg(count));
    for (int r = 0; r < count; ++r) {
      // A deleted row keeps its pointer, which need not lead anywhere.
      if (file.U16(page, file.format().rowCountOffset + 2 + 2 * r) & jet::kRowDeleted) continue;
      std::optional<PageFile::Row> row = file.FindRow(page, static_cast<uint32_t>(r));
      if (!row) Damaged(file, QStringLiteral("%1 of %2 lies outside its page").arg(OnPage(page, r), what));
      uint32_t at = page;
      uint32_t number = static_cast<uint32_t>(r);
      // A row that grew and moved leaves a pointer to where it went.
      for (int hops = 0; row->flags & jet::kRowMoved; ++hops) {
        const uint8_t* p = file.Page(at) + row->start;
        if (row->end - row->start < 4 || hops >= jet::kMaxRowsPerPage)
          Damaged(file, QStringLiteral("%1 of %2 points to where it moved, but not readably").arg(OnPage(at, number), what));
        number = p[0];
        at = p[1] | (p[2] << 8) | (static_cast<uint32_t>(p[3]) << 16);
        row = OwnedBy(file, at, table.definitionPage) ? file.FindRow(at, number) : std::nullopt;
        if (!row) Damaged(file, QStringLiteral("%1 of %2, where a row moved, is missing").arg(OnPage(at, number), what));
      }
      // More rows than counted: enough is known, and reading on would only
      // let a damaged file fill memory.
      if (rows.size() == table.rowCount)
        Damaged(file, Holds(table) + QStringLiteral(", more could be read"));
      rows.push_back(cracker.Crack(at, number, *row));
    }
  }
  if (rows.size() != table.rowCount) {
    QString message = Holds(table) + QStringLiteral(", %1 could be read").arg(rows.size());
    if (!lost.isEmpty()) message += QStringLiteral(" (") + lost + QLatin1Char(')');
    Damaged(file, message);
  }
  if (!lost.isEmpty()) Damaged(file, QStringLiteral("in %1, ").arg(what) + lost);
  return rows;
}

}  // namespace pelorin::mdb
