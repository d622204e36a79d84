#include "platform/data/mdb_reader.h"

#include "platform/core/error.h"
#include "platform/data/mdb_handles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace pelorin::mdb {
namespace {

[[noreturn]] void Fail(const QString& fileName, const QString& reason) {
  throw Error(ErrorCode::Database,
              QStringLiteral("Cannot read the database file \"%1\": %2").arg(fileName, reason));
}

// ---------------------------------------------------------------------------
// Silencing libmdb. It reports trouble with fprintf(stderr) and perror and has
// no hook for it. Whatever reaches libmdb has passed the shape checks below,
// so this is a net for what remains: the stdio stream (not the descriptor) is
// swapped for a memory stream while libmdb runs, so that a failure can quote
// the engine's own reason and nothing is printed. glibc documents stderr as an
// assignable variable. The swap is process-wide, so one mutex serialises every
// read; the programs read a table from one thread anyway.

std::mutex& EngineMutex() {
  static std::mutex mutex;
  return mutex;
}

class QuietEngine {
 public:
  QuietEngine() : lock_(EngineMutex()) {
    memory_ = open_memstream(&text_, &length_);
    if (memory_) {
      saved_ = stderr;
      fflush(saved_);
      stderr = memory_;
    }
  }
  ~QuietEngine() {
    Restore();
    std::free(text_);
  }
  QuietEngine(const QuietEngine&) = delete;
  QuietEngine& operator=(const QuietEngine&) = delete;

  // The last line libmdb printed, if any.
  QString LastMessage() {
    if (!memory_) return {};
    fflush(memory_);
    QString all = QString::fromUtf8(text_, static_cast<qsizetype>(length_)).trimmed();
    return all.section(QLatin1Char('\n'), -1).trimmed();
  }

 private:
  void Restore() {
    if (!memory_) return;
    stderr = saved_;
    fclose(memory_);
    memory_ = nullptr;
  }

  std::lock_guard<std::mutex> lock_;
  FILE* saved_ = nullptr;
  FILE* memory_ = nullptr;
  char* text_ = nullptr;
  size_t length_ = 0;
};

// ---------------------------------------------------------------------------
// Shapes of file that libmdb 1.0.0 cannot handle, checked before it sees them.

constexpr int kJet3 = 0;

struct Layout {
  int pageSize = 4096;
  int rowCountOffset = 0x0C;
  int usageMapOffset = 55;  // table definition: row pointer of the owned-pages map
  int freeMapOffset = 59;
  qsizetype pages = 0;
};

uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}
uint32_t U32(const QByteArray& b, qsizetype at) {
  return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}

// The RC4 stream cipher, which Jet uses to scramble the header and, with a
// database key, every page.
void Rc4(const unsigned char* key, size_t keyLength, unsigned char* data, size_t length) {
  std::array<unsigned char, 256> s;
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % keyLength]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (size_t n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    data[n] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

// Where row `row` of page `page` lies, as libmdb finds it; false when it
// does not lie inside the page.
bool FindRow(const QByteArray& b, const Layout& l, uint32_t page, uint32_t row, int* start,
             int* length) {
  if (page >= static_cast<uint64_t>(l.pages)) return false;
  const qsizetype base = static_cast<qsizetype>(page) * l.pageSize;
  const int slot = l.rowCountOffset + 2 + static_cast<int>(row) * 2;
  if (row > 1000 || slot + 2 > l.pageSize) return false;
  const int begin = U16(b, base + slot) & 0x1FFF;
  const int end = row == 0 ? l.pageSize : (U16(b, base + slot - 2) & 0x1FFF);
  if (begin >= l.pageSize || begin > end || end > l.pageSize) return false;
  *start = begin;
  *length = end - begin;
  return true;
}

// A table definition libmdb can read without falling over: a definition page,
// whose owned-pages map names a row of at least its type byte (a map of
// length 0 sends libmdb 1.0.0 through a NULL pointer) and whose free-space map
// names a readable row.
void CheckTableDefinition(const QByteArray& b, const Layout& l, uint64_t page,
                          const QString& fileName, const QString& what) {
  if (page >= static_cast<uint64_t>(l.pages))
    Fail(fileName, QStringLiteral("damaged: the definition of %1 lies beyond the end of the file").arg(what));
  const qsizetype base = static_cast<qsizetype>(page) * l.pageSize;
  if (b[base] != 2)
    Fail(fileName, QStringLiteral("damaged: the definition of %1 is not a table definition page").arg(what));
  int start = 0;
  int length = 0;
  const uint32_t usage = U32(b, base + l.usageMapOffset);
  if (!FindRow(b, l, usage >> 8, usage & 0xFF, &start, &length) || length < 1)
    Fail(fileName, QStringLiteral("damaged: the page map of %1 is missing").arg(what));
  const uint32_t free = U32(b, base + l.freeMapOffset);
  if (!FindRow(b, l, free >> 8, free & 0xFF, &start, &length))
    Fail(fileName, QStringLiteral("damaged: the free-space map of %1 is missing").arg(what));
}

// Checks the header and the catalog's definition; decrypts the pages of a
// file with a database key in place. Returns the layout and whether pages
// were decrypted.
Layout CheckFile(QByteArray& b, const QString& fileName, bool* decrypted) {
  if (b.isEmpty()) Fail(fileName, QStringLiteral("the file is empty"));
  static const char kJet[] = "Standard Jet DB";
  static const char kAce[] = "Standard ACE DB";
  if (b.size() < 0x98 || b[0] != 0 ||
      (std::memcmp(b.constData() + 4, kJet, 16) != 0 &&
       std::memcmp(b.constData() + 4, kAce, 16) != 0))
    Fail(fileName, QStringLiteral("not an Access database file"));
  const int version = static_cast<unsigned char>(b[0x14]);
  if (version > 6)
    Fail(fileName, QStringLiteral("unknown database format version %1").arg(version));

  Layout l;
  if (version == kJet3) {
    l.pageSize = 2048;
    l.rowCountOffset = 0x08;
    l.usageMapOffset = 35;
    l.freeMapOffset = 39;
  }
  if (b.size() % l.pageSize != 0)
    Fail(fileName, QStringLiteral("damaged: the file is not a whole number of pages"));
  l.pages = b.size() / l.pageSize;
  if (l.pages < 3) Fail(fileName, QStringLiteral("damaged: the file has no catalog"));

  std::array<unsigned char, 128> header;
  std::memcpy(header.data(), b.constData() + 0x18, header.size());
  static const unsigned char kHeaderKey[] = {0xC7, 0xDA, 0x39, 0x6B};
  Rc4(kHeaderKey, 4, header.data(), version == kJet3 ? 126 : 128);
  const uint32_t key = header[0x3E - 0x18] | (header[0x3F - 0x18] << 8) |
                       (header[0x40 - 0x18] << 16) | (static_cast<uint32_t>(header[0x41 - 0x18]) << 24);
  *decrypted = key != 0;
  if (key != 0) {
    // libmdb would decrypt each page as it reads it; doing it here once lets
    // the checks below see the pages as they are meant, and libmdb is then
    // told the key is 0.
    auto* data = reinterpret_cast<unsigned char*>(b.data());
    for (qsizetype p = 1; p < l.pages; ++p) {
      const uint32_t k = key ^ static_cast<uint32_t>(p);
      const unsigned char pageKey[] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                       static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
      Rc4(pageKey, 4, data + p * l.pageSize, static_cast<size_t>(l.pageSize));
    }
  }
  CheckTableDefinition(b, l, 2, fileName, QStringLiteral("the catalog"));
  return l;
}

// Text decoding is ours to fix, not the environment's: libmdb takes its target
// character set from $MDBICONV (and a Jet 3 source set from
// $MDB_JET3_CHARSET), so its converters are replaced by UTF-8 ones here.
const char* Jet3Charset(int codePage) {
  switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "WINDOWS-874";
    case 932: return "SHIFT-JIS";
    case 936: return "WINDOWS-936";
    case 949: return "CP949";
    case 950: return "BIG-5";
    case 1250: return "WINDOWS-1250";
    case 1251: return "WINDOWS-1251";
    case 1253: return "WINDOWS-1253";
    case 1254: return "WINDOWS-1254";
    case 1255: return "WINDOWS-1255";
    case 1256: return "WINDOWS-1256";
    case 1257: return "WINDOWS-1257";
    case 1258: return "WINDOWS-1258";
    default: return "WINDOWS-1252";
  }
}

void FixDecoding(MdbHandle* m) {
  mdb_iconv_close(m);
  const char* source = IS_JET3(m) ? Jet3Charset(m->f->code_page) : "UCS-2LE";
  m->iconv_in = iconv_open("UTF-8", source);
  m->iconv_out = iconv_open(source, "UTF-8");
}

constexpr size_t kBindSize = 16 * 1024;

// The stream libmdb reads pages from: the checked bytes, with a budget of
// reads. A damaged file can chain its long-value pages in a loop, which
// libmdb follows for ever (growing a buffer until memory runs out); a read
// of a table touches each page a few times, so once the budget is spent the
// stream fails, libmdb stops, and the read is reported as damaged.
struct PageStream {
  const char* data = nullptr;
  off64_t size = 0;
  off64_t position = 0;
  size_t reads = 0;
  size_t budget = 0;
  bool exhausted = false;

  static ssize_t Read(void* cookie, char* buffer, size_t length) {
    auto* s = static_cast<PageStream*>(cookie);
    if (++s->reads > s->budget) {
      s->exhausted = true;
      return -1;
    }
    const off64_t left = s->size - s->position;
    const size_t n = left <= 0 ? 0 : std::min<size_t>(length, static_cast<size_t>(left));
    std::memcpy(buffer, s->data + s->position, n);
    s->position += static_cast<off64_t>(n);
    return static_cast<ssize_t>(n);
  }
  static int Seek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<PageStream*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->size;
    const off64_t target = base + *offset;
    if (target < 0) return -1;
    s->position = target;
    *offset = target;
    return 0;
  }
  static int Close(void*) { return 0; }
};

template <typename T>
QString Digits(T value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, end - buffer);
}

template <typename T>
QString ShortestText(T value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (value == 0) return QStringLiteral("0");
  char buffer[400];
  const T magnitude = std::fabs(value);
  // Fixed notation for the magnitudes a table holds; an exponent only for
  // the very small and the very large, where fixed text would be all zeros.
  const auto format = magnitude >= T(1e-5) && magnitude < T(1e15) ? std::chars_format::fixed
                                                                   : std::chars_format::scientific;
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return QString::fromLatin1(buffer, end - buffer);
}

Field TextField(QString text) { return Field{Field::Kind::Text, std::move(text)}; }

}  // namespace

QString DoubleText(double value) { return ShortestText(value); }
QString SingleText(float value) { return ShortestText(value); }

QString CurrencyText(long long tenThousandths) {
  const bool negative = tenThousandths < 0;
  // Through unsigned so that the most negative amount does not overflow.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(tenThousandths)
               : static_cast<unsigned long long>(tenThousandths);
  QString text = negative ? QStringLiteral("-") : QString();
  text += Digits(magnitude / 10000);
  unsigned long long fraction = magnitude % 10000;
  if (fraction != 0) {
    QString digits = Digits(fraction).rightJustified(4, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += QLatin1Char('.') + digits;
  }
  return text;
}

QString DateText(double days) {
  // Days since 1899-12-30; the fraction is the time of day, counted forward
  // even for dates before the epoch (-1.25 is 1899-12-29 06:00).
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return DoubleText(days);
  double whole = std::trunc(days);
  long long seconds = std::llround(std::fabs(days - whole) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += days < 0 ? -1 : 1;
  }
  // Civil date from a day count (days from 1970-01-01), proleptic Gregorian.
  long long z = static_cast<long long>(whole) - 25569 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return QString::fromLatin1(buffer);
}

namespace {

TableData ReadTableAfresh(QByteArray& bytes, const QString& fileName, const QString& tableName) {
  bool decrypted = false;
  const Layout layout = CheckFile(bytes, fileName, &decrypted);

  QuietEngine quiet;
  PageStream stream;
  stream.data = bytes.constData();
  stream.size = bytes.size();
  stream.budget = 64 * static_cast<size_t>(layout.pages) + 4096;
  auto fail = [&](const QString& reason) {
    if (stream.exhausted) Fail(fileName, QStringLiteral("damaged: its pages link in a loop"));
    const QString engine = quiet.LastMessage();
    Fail(fileName, engine.isEmpty() ? reason : reason + QStringLiteral(" (") + engine + QLatin1Char(')'));
  };

  // From memory, not by name: mdb_open would search $MDBPATH for a missing
  // file, and the bytes it reads are the ones that were checked.
  HandlePtr handle(mdb_open_buffer(bytes.data(), static_cast<size_t>(bytes.size()), MDB_NOFLAGS));
  if (!handle) fail(QStringLiteral("not an Access database file"));
  MdbHandle* m = handle.get();
  FILE* counted = fopencookie(&stream, "r", cookie_io_functions_t{&PageStream::Read, nullptr,
                                                                  &PageStream::Seek, &PageStream::Close});
  if (!counted) fail(QStringLiteral("out of memory"));
  fclose(m->f->stream);
  m->f->stream = counted;
  if (decrypted) m->f->db_key = 0;
  FixDecoding(m);
  mdb_set_bind_size(m, kBindSize);

  // The catalog is read here rather than by mdb_read_catalog: that one also
  // parses every object's property blob (LvProp), and a damaged blob sends
  // it round for ever, allocating, and dumps it to stdout. Names and pages
  // are all a table lookup needs.
  MdbCatalogEntry catalog{};
  catalog.mdb = m;
  catalog.object_type = MDB_TABLE;
  catalog.table_pg = 2;
  std::snprintf(catalog.object_name, sizeof catalog.object_name, "%s", "MSysObjects");
  MdbCatalogEntry found{};
  bool haveEntry = false;
  {
    TablePtr objects(mdb_read_table(&catalog));
    if (!objects || !mdb_read_columns(objects.get()))
      fail(QStringLiteral("damaged: the catalog cannot be read"));
    auto id = std::make_unique<char[]>(kBindSize);
    auto name = std::make_unique<char[]>(kBindSize);
    auto type = std::make_unique<char[]>(kBindSize);
    char idName[] = "Id", nameName[] = "Name", typeName[] = "Type";
    if (mdb_bind_column_by_name(objects.get(), idName, id.get(), nullptr) == -1 ||
        mdb_bind_column_by_name(objects.get(), nameName, name.get(), nullptr) == -1 ||
        mdb_bind_column_by_name(objects.get(), typeName, type.get(), nullptr) == -1)
      fail(QStringLiteral("damaged: the catalog has no Id, Name and Type"));
    mdb_rewind_table(objects.get());
    while (mdb_fetch_row(objects.get())) {
      // Table names are matched without regard to case, as Jet matches them.
      if ((std::atoi(type.get()) & 0x7F) != MDB_TABLE ||
          QString::fromUtf8(name.get()).compare(tableName, Qt::CaseInsensitive) != 0)
        continue;
      found.mdb = m;
      found.object_type = MDB_TABLE;
      found.table_pg = static_cast<unsigned long>(std::atol(id.get())) & 0x00FFFFFF;
      std::snprintf(found.object_name, sizeof found.object_name, "%s", name.get());
      haveEntry = true;
      break;
    }
  }
  if (!haveEntry) fail(QStringLiteral("there is no table \"%1\"").arg(tableName));
  MdbCatalogEntry* entry = &found;
  CheckTableDefinition(bytes, layout, entry->table_pg, fileName,
                       QStringLiteral("table \"%1\"").arg(tableName));

  TablePtr table(mdb_read_table(entry));
  if (!table) fail(QStringLiteral("damaged: the definition of table \"%1\" cannot be read").arg(tableName));
  MdbTableDef* t = table.get();
  if (!mdb_read_columns(t) || !t->columns)
    fail(QStringLiteral("damaged: the columns of table \"%1\" cannot be read").arg(tableName));

  TableData data;
  const guint columnCount = t->columns->len;
  std::vector<std::unique_ptr<char[]>> buffers(columnCount);
  std::vector<MdbColumn*> columns(columnCount);
  for (guint c = 0; c < columnCount; ++c) {
    columns[c] = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
    data.columnNames.push_back(QString::fromUtf8(columns[c]->name));
    buffers[c] = std::make_unique<char[]>(kBindSize);
    if (mdb_bind_column(t, static_cast<int>(c + 1), buffers[c].get(), nullptr) == -1)
      fail(QStringLiteral("damaged: column %1 of table \"%2\" cannot be read").arg(c + 1).arg(tableName));
  }

  std::vector<MdbField> cracked(t->num_cols);
  std::vector<bool> isNull(columnCount);
  mdb_rewind_table(t);
  while (mdb_fetch_row(t)) {
    std::vector<Field> row(columnCount);
    // libmdb hands a null and an empty text over alike (no bytes), so the
    // row just fetched is taken apart once more for its null flags.
    for (guint c = 0; c < columnCount; ++c) isNull[c] = columns[c]->cur_value_len == 0;
    int rowStart = 0;
    size_t rowSize = 0;
    if (t->cur_row > 0 && mdb_find_row(m, static_cast<int>(t->cur_row - 1), &rowStart, &rowSize) == 0) {
      const int n = mdb_crack_row(t, rowStart & 0x1FFF, rowSize, cracked.data());
      for (int i = 0; i < n && i < static_cast<int>(cracked.size()); ++i) {
        const int c = cracked[i].colnum;
        if (c >= 0 && c < static_cast<int>(columnCount) && columns[c]->col_type != MDB_BOOL)
          isNull[c] = cracked[i].is_null != 0;
      }
    }
    for (guint c = 0; c < columnCount; ++c) {
      const MdbColumn* col = columns[c];
      const char* bound = buffers[c].get();
      if (col->col_type == MDB_BOOL) {
        // A Boolean lives in the null mask and is never null; libmdb leaves
        // the flag "not set" in cur_value_len.
        row[c] = TextField(col->cur_value_len == 0 ? QStringLiteral("True") : QStringLiteral("False"));
        continue;
      }
      if (isNull[c]) continue;  // Kind::Null
      if (col->cur_value_len == 0) {
        if (col->col_type == MDB_TEXT || col->col_type == MDB_MEMO) row[c] = TextField(QString());
        else row[c].kind = Field::Kind::NoText;  // a number without bytes: nothing to show
        continue;
      }
      const int start = col->cur_value_start;
      auto fixed = [&](int width) {
        if (start < 0 || start + width > layout.pageSize)
          fail(QStringLiteral("damaged: a value of column \"%1\" lies outside its page").arg(data.columnNames[c]));
        return m->pg_buf + start;
      };
      // Numbers are formatted from the stored value: libmdb's own text
      // rounds (%.8g) and follows the locale's decimal separator.
      switch (col->col_type) {
        case MDB_BYTE: row[c] = TextField(Digits(static_cast<unsigned>(mdb_get_byte(fixed(1), 0)))); break;
        case MDB_INT: row[c] = TextField(Digits(static_cast<int16_t>(mdb_get_int16(fixed(2), 0)))); break;
        case MDB_LONGINT:
        case MDB_COMPLEX: row[c] = TextField(Digits(static_cast<int32_t>(mdb_get_int32(fixed(4), 0)))); break;
        case MDB_FLOAT: row[c] = TextField(SingleText(mdb_get_single(fixed(4), 0))); break;
        case MDB_DOUBLE: row[c] = TextField(DoubleText(mdb_get_double(fixed(8), 0))); break;
        case MDB_DATETIME: row[c] = TextField(DateText(mdb_get_double(fixed(8), 0))); break;
        case MDB_MONEY: {
          const unsigned char* p = fixed(8);
          uint64_t raw = 0;
          for (int i = 7; i >= 0; --i) raw = (raw << 8) | p[i];
          row[c] = TextField(CurrencyText(static_cast<long long>(raw)));
          break;
        }
        case MDB_TEXT:
        case MDB_MEMO:
        case MDB_NUMERIC:
        case MDB_REPID: {
          const size_t length = std::strlen(bound);
          if (length + 1 >= kBindSize)
            fail(QStringLiteral("a value of column \"%1\" is too long to read").arg(data.columnNames[c]));
          row[c] = TextField(QString::fromUtf8(bound, static_cast<qsizetype>(length)));
          break;
        }
        default: row[c].kind = Field::Kind::NoText; break;
      }
    }
    data.rows.push_back(std::move(row));
  }
  // libmdb ends a table at the first page it cannot read, as if it were the
  // last; a spent budget means the rows are not all there.
  if (stream.exhausted) fail(QString());
  return data;
}

// The last table read well, with the bytes it was read from. A server
// refreshes the same element table at every creation of an object; libmdb
// takes far longer to read it again than a comparison of the bytes takes.
struct LastRead {
  QByteArray given;     // the bytes as handed in
  QByteArray returned;  // the bytes as handed back (Jet 3 pages decrypted)
  QString tableName;
  TableData data;
};

LastRead& Last() {
  static LastRead last;
  return last;
}

std::mutex& LastMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// What a read yields is decided by the bytes and the table name alone: not
// by the file name (which only words the errors), nor by the file's place,
// time or size, nor by any setting. So the bytes are compared whole, never
// by a hash or by the file's identity, and the name exactly; when both match
// the last read, its result is the result. Only reads that succeeded are
// kept, so every failure is met afresh with its own message.
TableData ReadTable(QByteArray& bytes, const QString& fileName, const QString& tableName) {
  {
    const std::lock_guard<std::mutex> lock(LastMutex());
    const LastRead& last = Last();
    if (!last.given.isNull() && last.tableName == tableName && last.given == bytes) {
      bytes = last.returned;
      return last.data;
    }
  }
  QByteArray given = bytes;
  given.detach();  // the read below changes `bytes` in place
  TableData data = ReadTableAfresh(bytes, fileName, tableName);
  const std::lock_guard<std::mutex> lock(LastMutex());
  Last() = LastRead{std::move(given), bytes, tableName, data};
  return data;
}

}  // namespace pelorin::mdb
