#include "platform/data/jet4_row_encoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace pelorin::jet4::internal {
namespace {

constexpr int kMaxMemoBytes = 0x00FFFFFF;  // the 24-bit length of a long value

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

}  // namespace

QByteArray RowEncoder::Encode(const std::vector<Value>& values, size_t rowIndex) {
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

QByteArray RowEncoder::InlineMemo(const QByteArray& text) {
  QByteArray out;
  Append32(out, uint32_t(text.size()) | jet::kLongValueInline);
  Append32(out, 0);
  Append32(out, 0);
  out.append(text);
  return out;
}

QByteArray RowEncoder::StoreLongValue(const QByteArray& text) {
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

QByteArray RowEncoder::Assemble(const QByteArray& fixed, const std::vector<QByteArray>& var, const QByteArray& mask) const {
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

}  // namespace pelorin::jet4::internal
