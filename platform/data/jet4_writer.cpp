#include "platform/data/jet4_writer.h"

#include "platform/core/error.h"
#include "platform/data/jet_format.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace pelorin::jet4 {
namespace {

// The file, page by page:
//   0                 the header
//   1                 usage maps: an owned-pages and a free-space map per table
//   2                 the catalog's definition (readers look for it here)
//   3 ...             the catalog's rows
//   then per table:   its long-value pages (memos too big for their row),
//                     its definition, its data pages
// Each table's pages follow one another, so one 512-page bitmap describes
// them; long-value pages stay out of the owned-pages map because readers
// take every page listed there for a page of rows.

constexpr jet::Format kFormat = jet::kJet4Format;
constexpr int kPageSize = kFormat.pageSize;
constexpr int kDataHeaderSize = kFormat.rowCountOffset + 2;  // up to the first row pointer
constexpr int kPageRowSpace = kPageSize - kDataHeaderSize;  // 4082
constexpr int kMaxRowSize = kPageRowSpace - 2;            // a row alone on a page
constexpr int kMaxRowsPerPage = jet::kMaxRowsPerPage;     // a row pointer's row byte
constexpr int kMapBits = 64 * 8;                           // pages one usage map row covers
constexpr int kMaxNameLength = 64;                         // Access's limit for names
constexpr int kMaxColumns = 255;
constexpr int kMaxTextLength = 255;
constexpr int kMaxMemoBytes = 0x00FFFFFF;  // the 24-bit length of a long value
constexpr uint32_t kFormatMagic = 1625;    // in every definition and descriptor

constexpr uint32_t kTablesContainerId = 0x0F000001;
constexpr int32_t kSystemTableFlags = static_cast<int32_t>(0x80000002u);

constexpr uint8_t kTypeInteger = jet::kInteger;
constexpr uint8_t kTypeLong = jet::kLong;
constexpr uint8_t kTypeCurrency = jet::kCurrency;
constexpr uint8_t kTypeSingle = jet::kSingle;
constexpr uint8_t kTypeDouble = jet::kDouble;
constexpr uint8_t kTypeText = jet::kText;
constexpr uint8_t kTypeOle = jet::kOle;
constexpr uint8_t kTypeMemo = jet::kMemo;

[[noreturn]] void Fail(const QString& message) {
  throw Error(ErrorCode::Database, message);
}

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

QByteArray EncodeName(const QString& name) {
  QByteArray out;
  const QByteArray text = EncodeText(name, QStringLiteral("name \"%1\"").arg(name));
  Append16(out, uint16_t(text.size()));
  out.append(text);
  return out;
}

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

uint8_t TypeCode(ColumnType t) {
  switch (t) {
    case ColumnType::Long: return kTypeLong;
    case ColumnType::Integer: return kTypeInteger;
    case ColumnType::Text: return kTypeText;
    case ColumnType::Memo: return kTypeMemo;
    case ColumnType::Double: return kTypeDouble;
    case ColumnType::Single: return kTypeSingle;
    case ColumnType::Currency: return kTypeCurrency;
  }
  Fail(QStringLiteral("unknown column type %1").arg(int(t)));
}

uint16_t FixedLength(ColumnType t) {
  switch (t) {
    case ColumnType::Long: return 4;
    case ColumnType::Integer: return 2;
    case ColumnType::Double: return 8;
    case ColumnType::Single: return 4;
    case ColumnType::Currency: return 8;
    case ColumnType::Text:
    case ColumnType::Memo: return 0;
  }
  return 0;
}

void CheckName(const QString& name, const QString& what) {
  if (name.isEmpty()) Fail(QStringLiteral("%1 has no name").arg(what));
  if (name.size() > kMaxNameLength)
    Fail(QStringLiteral("%1 \"%2\" is longer than %3 characters").arg(what, name).arg(kMaxNameLength));
}

TableLayout LayOut(const QString& tableName, const std::vector<Column>& columns) {
  TableLayout t;
  t.name = tableName;
  if (columns.empty()) Fail(QStringLiteral("table \"%1\" has no columns").arg(tableName));
  if (columns.size() > size_t(kMaxColumns))
    Fail(QStringLiteral("table \"%1\" has more than %2 columns").arg(tableName).arg(kMaxColumns));
  int fixedOffset = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    CheckName(c.name, QStringLiteral("a column of table \"%1\"").arg(tableName));
    for (size_t j = 0; j < i; ++j)
      if (columns[j].name.compare(c.name, Qt::CaseInsensitive) == 0)
        Fail(QStringLiteral("table \"%1\" has two columns named \"%2\"").arg(tableName, c.name));
    ColumnLayout l;
    l.name = c.name;
    l.type = c.type;
    l.code = TypeCode(c.type);
    l.number = uint16_t(i);
    l.length = FixedLength(c.type);
    l.fixed = l.length != 0;
    if (c.type == ColumnType::Text) {
      if (c.textLength < 1 || c.textLength > kMaxTextLength)
        Fail(QStringLiteral("column \"%1\" of table \"%2\": a text length of %3 is outside 1 to %4")
                 .arg(c.name, tableName)
                 .arg(c.textLength)
                 .arg(kMaxTextLength));
      l.textLength = c.textLength;
      l.length = uint16_t(c.textLength * 2);
    }
    if (l.fixed) {
      l.fixedOffset = uint16_t(fixedOffset);
      fixedOffset += l.length;
    } else {
      l.varIndex = uint16_t(t.varCount++);
    }
    t.columns.push_back(l);
  }
  t.fixedSize = fixedOffset;
  return t;
}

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

  RowPlace Add(QByteArray row) {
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

  // An empty table still gets its one page of rows, as a new table has.
  void EnsurePage() {
    if (pages_.empty()) pages_.emplace_back();
  }

  QByteArray& RowAt(RowPlace p) { return pages_[size_t(p.page - firstPage_)][size_t(p.row)]; }
  int PageCount() const { return int(pages_.size()); }
  int FirstPage() const { return firstPage_; }

  // The pages as bytes; `owner` fills bytes 4..7 (a definition page or "LVAL").
  std::vector<QByteArray> Render(uint32_t owner) const {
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

 private:
  int firstPage_;
  int used_ = 0;
  std::vector<std::vector<QByteArray>> pages_;
};

QString Where(const TableLayout& t, size_t row, const ColumnLayout& c) {
  return QStringLiteral("table \"%1\", row %2, column \"%3\"").arg(t.name).arg(row + 1).arg(c.name);
}

QString TypeName(ColumnType t) {
  switch (t) {
    case ColumnType::Long: return QStringLiteral("Long");
    case ColumnType::Integer: return QStringLiteral("Integer");
    case ColumnType::Text: return QStringLiteral("Text");
    case ColumnType::Memo: return QStringLiteral("Memo");
    case ColumnType::Double: return QStringLiteral("Double");
    case ColumnType::Single: return QStringLiteral("Single");
    case ColumnType::Currency: return QStringLiteral("Currency");
  }
  return {};
}

// The bytes of one fixed-length value. Numbers are taken where the column's
// type holds them exactly (an int32_t in a Double column, say); anything else
// is refused rather than rounded.
[[noreturn]] void Mismatch(const QString& where, ColumnType type) {
  Fail(QStringLiteral("%1: the value does not fit a %2 column").arg(where, TypeName(type)));
}

void PutFixed(QByteArray& row, int at, const ColumnLayout& c, const Value& v, const QString& where) {
  switch (c.type) {
    case ColumnType::Long:
      if (auto* i = std::get_if<int32_t>(&v)) return Put32(row, at, uint32_t(*i));
      Mismatch(where, c.type);
    case ColumnType::Integer:
      if (auto* i = std::get_if<int32_t>(&v)) {
        if (*i < std::numeric_limits<int16_t>::min() || *i > std::numeric_limits<int16_t>::max())
          Fail(QStringLiteral("%1: %2 is outside the range of an Integer column").arg(where).arg(*i));
        return Put16(row, at, uint16_t(int16_t(*i)));
      }
      Mismatch(where, c.type);
    case ColumnType::Double: {
      double d;
      if (auto* x = std::get_if<double>(&v)) d = *x;
      else if (auto* f = std::get_if<float>(&v)) d = *f;
      else if (auto* i = std::get_if<int32_t>(&v)) d = *i;
      else Mismatch(where, c.type);
      return Put64(row, at, std::bit_cast<uint64_t>(d));
    }
    case ColumnType::Single: {
      float f;
      if (auto* x = std::get_if<float>(&v)) f = *x;
      else if (auto* d = std::get_if<double>(&v)) {
        f = float(*d);
        if (!(double(f) == *d) && !std::isnan(*d))
          Fail(QStringLiteral("%1: %2 is not exactly a Single").arg(where).arg(*d, 0, 'g', 17));
      } else Mismatch(where, c.type);
      return Put32(row, at, std::bit_cast<uint32_t>(f));
    }
    case ColumnType::Currency:
      if (auto* m = std::get_if<Currency>(&v)) return Put64(row, at, uint64_t(m->tenThousandths));
      if (auto* i = std::get_if<int32_t>(&v)) return Put64(row, at, uint64_t(int64_t(*i) * 10000));
      Mismatch(where, c.type);
    case ColumnType::Text:
    case ColumnType::Memo: break;
  }
  Mismatch(where, c.type);
}

// One table's rows, with the memos too long to stay in their row moved to
// long-value pages.
class RowEncoder {
 public:
  RowEncoder(const TableLayout& t, PagePacker& longValues) : t_(t), lval_(longValues) {}

  QByteArray Encode(const std::vector<Value>& values, size_t rowIndex) {
    if (values.size() != t_.columns.size())
      Fail(QStringLiteral("table \"%1\", row %2 has %3 values for %4 columns")
               .arg(t_.name)
               .arg(rowIndex + 1)
               .arg(values.size())
               .arg(t_.columns.size()));

    QByteArray fixed(t_.fixedSize, '\0');
    std::vector<QByteArray> var(size_t(t_.varCount));
    std::vector<size_t> memos;  // indexes into `var` of memo fields
    std::vector<QByteArray> memoText(size_t(t_.varCount));
    QByteArray mask((int(t_.columns.size()) + 7) / 8, '\0');

    for (const ColumnLayout& c : t_.columns) {
      const Value& v = values[c.number];
      if (std::holds_alternative<std::monostate>(v)) continue;
      mask[c.number / 8] = char(uint8_t(mask[c.number / 8]) | (1u << (c.number % 8)));
      const QString where = Where(t_, rowIndex, c);
      if (c.fixed) {
        PutFixed(fixed, c.fixedOffset, c, v, where);
        continue;
      }
      const QString* text = std::get_if<QString>(&v);
      if (!text) Mismatch(where, c.type);
      if (c.type == ColumnType::Text) {
        if (text->size() > c.textLength)
          Fail(QStringLiteral("%1: a text of %2 characters is longer than the column's %3")
                   .arg(where)
                   .arg(text->size())
                   .arg(c.textLength));
        var[c.varIndex] = EncodeText(*text, where);
      } else {
        QByteArray bytes = EncodeText(*text, where);
        if (bytes.size() > kMaxMemoBytes) Fail(QStringLiteral("%1: the memo is too long").arg(where));
        memoText[c.varIndex] = std::move(bytes);
        memos.push_back(c.varIndex);
        var[c.varIndex] = InlineMemo(memoText[c.varIndex]);
      }
    }

    QByteArray row = Assemble(fixed, var, mask);
    // Too big for a page: move memos out, largest first, until it fits.
    std::sort(memos.begin(), memos.end(),
              [&](size_t a, size_t b) { return memoText[a].size() > memoText[b].size(); });
    for (size_t m : memos) {
      if (row.size() <= kMaxRowSize) break;
      var[m] = StoreLongValue(memoText[m]);
      row = Assemble(fixed, var, mask);
    }
    if (row.size() > kMaxRowSize)
      Fail(QStringLiteral("table \"%1\", row %2: %3 bytes do not fit a page")
               .arg(t_.name)
               .arg(rowIndex + 1)
               .arg(row.size()));
    return row;
  }

 private:
  static QByteArray InlineMemo(const QByteArray& text) {
    QByteArray out;
    Append32(out, uint32_t(text.size()) | jet::kLongValueInline);
    Append32(out, 0);
    Append32(out, 0);
    out.append(text);
    return out;
  }

  // A long value that fits one row goes there whole; a longer one is a chain
  // of rows, each led by the pointer to the next.
  QByteArray StoreLongValue(const QByteArray& text) {
    QByteArray out;
    if (text.size() <= kMaxRowSize) {
      const RowPlace p = lval_.Add(text);
      Append32(out, uint32_t(text.size()) | jet::kLongValueOneRow);
      Append32(out, p.Pointer());
    } else {
      constexpr int kChunk = kMaxRowSize - 4;
      std::optional<RowPlace> first, previous;
      for (qsizetype at = 0; at < text.size(); at += kChunk) {
        QByteArray chunk(4, '\0');
        chunk.append(text.mid(at, kChunk));
        const RowPlace p = lval_.Add(std::move(chunk));
        if (previous) Put32(lval_.RowAt(*previous), 0, p.Pointer());
        else first = p;
        previous = p;
      }
      Append32(out, uint32_t(text.size()));
      Append32(out, first->Pointer());
    }
    Append32(out, 0);
    return out;
  }

  QByteArray Assemble(const QByteArray& fixed, const std::vector<QByteArray>& var, const QByteArray& mask) const {
    QByteArray row;
    Append16(row, uint16_t(t_.columns.size()));
    row.append(fixed);
    if (t_.varCount > 0) {
      std::vector<uint16_t> offsets;
      for (const QByteArray& v : var) {
        offsets.push_back(uint16_t(row.size()));
        row.append(v);
      }
      const int end = int(row.size());
      // Guard the 16-bit offsets; a row this long is refused by the caller.
      if (end > 0xFFFF) return QByteArray(kMaxRowSize + 1, '\0');
      Append16(row, uint16_t(end));
      for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) Append16(row, *it);
      Append16(row, uint16_t(t_.varCount));
    }
    row.append(mask);
    return row;
  }

  const TableLayout& t_;
  PagePacker& lval_;
};

QByteArray TableDefinition(const TableLayout& t, uint32_t rowCount, bool system, RowPlace ownedMap,
                           RowPlace freeMap) {
  QByteArray p(kPageSize, '\0');
  p[0] = char(jet::kDefinitionPage);
  p[1] = 0x01;
  Put32(p, 4, 0);
  Put32(p, 0x0C, kFormatMagic);
  Put32(p, kFormat.definitionRowCount, rowCount);
  Put32(p, 0x14, 0);
  p[0x18] = 0x01;
  p[0x28] = char(system ? 0x53 : 0x4E);
  Put16(p, 0x29, uint16_t(t.columns.size()));
  Put16(p, 0x2B, uint16_t(t.varCount));
  Put16(p, 0x2D, uint16_t(t.columns.size()));
  Put32(p, 0x2F, 0);
  Put32(p, 0x33, 0);
  Put32(p, kFormat.ownedMapOffset, ownedMap.Pointer());
  Put32(p, kFormat.freeMapOffset, freeMap.Pointer());

  QByteArray body;
  for (const ColumnLayout& c : t.columns) {
    QByteArray d(25, '\0');
    d[0] = char(c.code);
    Put32(d, 1, kFormatMagic);
    Put16(d, 5, c.number);
    Put16(d, 7, c.varIndex);
    Put16(d, 9, c.number);
    if (c.type == ColumnType::Text || c.type == ColumnType::Memo) Put16(d, 11, 0x0409);
    d[15] = char(c.fixed ? 0x03 : 0x02);
    Put16(d, 21, c.fixedOffset);
    Put16(d, 23, c.length);
    body.append(d);
  }
  for (const ColumnLayout& c : t.columns) body.append(EncodeName(c.name));
  body.append(char(0xFF));
  body.append(char(0xFF));

  constexpr int kColumnsStart = 0x3F;
  if (kColumnsStart + body.size() > kPageSize)
    Fail(QStringLiteral("the definition of table \"%1\" does not fit a page: fewer or shorter column names")
             .arg(t.name));
  std::memcpy(p.data() + kColumnsStart, body.constData(), size_t(body.size()));
  const int end = kColumnsStart + int(body.size());
  Put32(p, 0x08, uint32_t(end - 8));
  Put16(p, 0x02, uint16_t(kPageSize - end));
  return p;
}

// A usage map of the first kind: a start page and a bitmap of the 512 pages
// from there.
QByteArray UsageMap(int startPage, int pageCount) {
  QByteArray m(5 + kMapBits / 8, '\0');
  Put32(m, 1, uint32_t(startPage));
  for (int i = 0; i < pageCount; ++i) m[5 + i / 8] = char(uint8_t(m[5 + i / 8]) | (1u << (i % 8)));
  return m;
}

QByteArray Header() {
  QByteArray p(kPageSize, '\0');
  p[0] = char(jet::kHeaderPage);
  p[1] = 0x01;
  std::memcpy(p.data() + jet::kSignatureOffset, jet::kJetSignature, 16);  // with its terminating zero
  Put32(p, jet::kVersionOffset, jet::kVersionJet4);

  // The region from 0x18 is stored masked with a fixed RC4 key stream; inside
  // it only the code page and sort order are set, and the database key stays
  // 0 so that no page is taken for encrypted.
  std::array<uint8_t, jet::kMaskedLength> region{};
  auto at = [&](int offset) -> uint8_t& { return region[size_t(offset - jet::kMaskedOffset)]; };
  at(jet::kCodePageOffset) = 1252 & 0xFF;
  at(jet::kCodePageOffset + 1) = 1252 >> 8;
  at(jet::kSortOrderOffset) = 0x09;
  at(jet::kSortOrderOffset + 1) = 0x04;
  jet::Rc4(jet::kHeaderKey.data(), jet::kHeaderKey.size(), region.data(), region.size());
  std::memcpy(p.data() + jet::kMaskedOffset, region.data(), region.size());
  return p;
}

std::vector<Column> CatalogColumns() {
  return {{QStringLiteral("Id"), ColumnType::Long},      {QStringLiteral("ParentId"), ColumnType::Long},
          {QStringLiteral("Name"), ColumnType::Text, 255}, {QStringLiteral("Type"), ColumnType::Integer},
          {QStringLiteral("Flags"), ColumnType::Long},   {QStringLiteral("LvProp"), ColumnType::Memo}};
}

}  // namespace

QByteArray BuildDatabase(const std::vector<Table>& tables) {
  const QString catalogName = QStringLiteral("MSysObjects");
  for (size_t i = 0; i < tables.size(); ++i) {
    CheckName(tables[i].name, QStringLiteral("a table"));
    if (tables[i].name.compare(catalogName, Qt::CaseInsensitive) == 0)
      Fail(QStringLiteral("the table name \"%1\" is the catalog's own").arg(tables[i].name));
    for (size_t j = 0; j < i; ++j)
      if (tables[j].name.compare(tables[i].name, Qt::CaseInsensitive) == 0)
        Fail(QStringLiteral("two tables are named \"%1\"").arg(tables[i].name));
  }

  TableLayout catalog = LayOut(catalogName, CatalogColumns());
  // The catalog's definition and its LvProp are stored as a Memo column's
  // descriptor with the long-binary type, which is what readers expect there.
  catalog.columns.back().code = kTypeOle;

  std::vector<TableLayout> layouts;
  for (const Table& t : tables) layouts.push_back(LayOut(t.name, t.columns));

  // Usage maps, two rows per table, on page 1; the catalog's first.
  PagePacker maps(1);
  std::vector<std::pair<RowPlace, RowPlace>> mapPlaces;  // owned, free
  for (size_t i = 0; i <= tables.size(); ++i) {
    const RowPlace owned = maps.Add(UsageMap(0, 0));
    const RowPlace free = maps.Add(UsageMap(0, 0));
    mapPlaces.emplace_back(owned, free);
  }
  if (maps.PageCount() > 1) Fail(QStringLiteral("%1 tables are more than one file can hold here").arg(tables.size()));

  // The catalog's rows have the same size whatever page their Ids name, so
  // pack them once with placeholder Ids to learn where the tables begin.
  auto catalogRows = [&](const std::vector<int>& definitionPages) {
    std::vector<std::vector<Value>> rows;
    rows.push_back({int32_t(2), int32_t(kTablesContainerId), catalogName, int32_t(1), kSystemTableFlags,
                    std::monostate{}});
    for (size_t i = 0; i < tables.size(); ++i)
      rows.push_back({int32_t(definitionPages[i]), int32_t(kTablesContainerId), tables[i].name, int32_t(1),
                      int32_t(0), std::monostate{}});
    return rows;
  };
  auto packCatalog = [&](const std::vector<int>& definitionPages, PagePacker& packer) {
    PagePacker unused(0);
    RowEncoder encoder(catalog, unused);
    const auto rows = catalogRows(definitionPages);
    for (size_t r = 0; r < rows.size(); ++r) packer.Add(encoder.Encode(rows[r], r));
  };
  int catalogPageCount;
  {
    PagePacker trial(3);
    packCatalog(std::vector<int>(tables.size(), 0), trial);
    catalogPageCount = trial.PageCount();
  }

  std::vector<QByteArray> pages;
  pages.push_back(Header());
  pages.emplace_back();  // usage maps, filled in last
  pages.emplace_back();  // catalog definition, filled in last
  pages.resize(size_t(3 + catalogPageCount));

  std::vector<int> definitionPages;
  for (size_t i = 0; i < tables.size(); ++i) {
    const Table& table = tables[i];
    const TableLayout& layout = layouts[i];
    const int firstPage = int(pages.size());

    PagePacker longValues(firstPage);
    std::vector<QByteArray> rows;
    RowEncoder encoder(layout, longValues);
    for (size_t r = 0; r < table.rows.size(); ++r) rows.push_back(encoder.Encode(table.rows[r], r));

    const int definitionPage = firstPage + longValues.PageCount();
    PagePacker data(definitionPage + 1);
    for (QByteArray& row : rows) data.Add(std::move(row));
    data.EnsurePage();
    std::vector<QByteArray> dataPages = data.Render(uint32_t(definitionPage));
    if (dataPages.size() > size_t(kMapBits))
      Fail(QStringLiteral("table \"%1\" needs %2 pages of rows; the writer lays out at most %3")
               .arg(table.name)
               .arg(dataPages.size())
               .arg(kMapBits));

    for (QByteArray& p : longValues.Render(0x4C41564Cu)) pages.push_back(std::move(p));  // "LVAL"
    if (table.rows.size() > std::numeric_limits<uint32_t>::max())
      Fail(QStringLiteral("table \"%1\" has too many rows").arg(table.name));
    pages.push_back(TableDefinition(layout, uint32_t(table.rows.size()), false, mapPlaces[i + 1].first,
                                    mapPlaces[i + 1].second));
    maps.RowAt(mapPlaces[i + 1].first) = UsageMap(definitionPage + 1, int(dataPages.size()));
    maps.RowAt(mapPlaces[i + 1].second) = UsageMap(definitionPage + 1, 0);
    for (QByteArray& p : dataPages) pages.push_back(std::move(p));
    definitionPages.push_back(definitionPage);
    if (pages.size() > size_t(0xFFFFFF)) Fail(QStringLiteral("the file would be too large"));
  }

  PagePacker catalogData(3);
  packCatalog(definitionPages, catalogData);
  std::vector<QByteArray> catalogPages = catalogData.Render(2);
  for (size_t i = 0; i < catalogPages.size(); ++i) pages[3 + i] = std::move(catalogPages[i]);
  maps.RowAt(mapPlaces[0].first) = UsageMap(3, catalogPageCount);
  maps.RowAt(mapPlaces[0].second) = UsageMap(3, 0);
  pages[2] = TableDefinition(catalog, uint32_t(tables.size() + 1), true, mapPlaces[0].first, mapPlaces[0].second);
  pages[1] = maps.Render(0).front();

  QByteArray file;
  file.reserve(qsizetype(pages.size()) * kPageSize);
  for (const QByteArray& p : pages) file.append(p);
  return file;
}

void WriteDatabase(const QString& path, const std::vector<Table>& tables) {
  const QByteArray bytes = BuildDatabase(tables);
  // Written whole or not at all: a failed write leaves any earlier file as
  // it was rather than half replaced.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    Fail(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
  if (file.write(bytes) != bytes.size() || !file.commit())
    Fail(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
}

}  // namespace pelorin::jet4
