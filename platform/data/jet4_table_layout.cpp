#include "platform/data/jet4_table_layout.h"

#include <cstring>

namespace pelorin::jet4::internal {
namespace {

constexpr int kMaxNameLength = 64;       // Access's limit for names
constexpr int kMaxColumns = 255;
constexpr int kMaxTextLength = 255;
constexpr uint32_t kFormatMagic = 1625;  // in every definition and descriptor

QByteArray EncodeName(const QString& name) {
  QByteArray out;
  const QByteArray text = EncodeText(name, QStringLiteral("name \"%1\"").arg(name));
  Append16(out, uint16_t(text.size()));
  out.append(text);
  return out;
}

uint8_t TypeCode(ColumnType t) {
  switch (t) {
    case ColumnType::Long: return jet::kLong;
    case ColumnType::Integer: return jet::kInteger;
    case ColumnType::Text: return jet::kText;
    case ColumnType::Memo: return jet::kMemo;
    case ColumnType::Double: return jet::kDouble;
    case ColumnType::Single: return jet::kSingle;
    case ColumnType::Currency: return jet::kCurrency;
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

}  // namespace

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

}  // namespace pelorin::jet4::internal
