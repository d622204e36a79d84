#include "platform/data/mdb_reader.h"

#include "platform/core/error.h"
#include "platform/data/jet_format.h"
#include "platform/data/mdb_handles.h"
#include "platform/data/jet_text.h"
#include "platform/data/page_file.h"
#include "platform/data/row_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

// The work is split: libmdb opens the file and parses the table definitions
// (column descriptors and names), which it does with checked page reads; the
// rows themselves, the catalog's included, are read by the row reader of our
// own, which checks every offset against its page and row before it reads.
// libmdb's own row reader takes offsets and sizes from the file as they
// stand (a Long whose definition gives it no bytes is read four bytes past
// its row), and checking in advance everything it will follow would mean
// re-doing its work step for step anyway.

namespace pelorin::mdb {
namespace {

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

// A table definition libmdb can read without falling over: a definition page,
// whose owned-pages map names a row of at least its type byte (a map of
// length 0 sends libmdb 1.0.0 through a NULL pointer) and whose free-space map
// names a readable row.
void CheckTableDefinition(const PageFile& file, uint32_t page, const QString& what) {
  const uint8_t* p = file.Page(page);
  if (!p) Fail(file.fileName(), QStringLiteral("damaged: the definition of %1 lies beyond the end of the file").arg(what));
  if (p[0] != jet::kDefinitionPage)
    Fail(file.fileName(), QStringLiteral("damaged: the definition of %1 is not a table definition page (page %2)")
                              .arg(what)
                              .arg(page));
  (void)OwnedPages(file, page, what);
  const uint32_t free = file.U32(page, file.format().freeMapOffset);
  if (!file.FindRow(free >> 8, free & 0xFF))
    Fail(file.fileName(), QStringLiteral("damaged: the free-space map of %1 is missing").arg(what));
}

struct Header {
  int version = 0;
  int codePage = 1252;
  bool decrypted = false;  // pages were decrypted in place
};

// Checks the header and the catalog's definition; decrypts the pages of a
// file with a database key in place.
Header CheckFile(QByteArray& b, const QString& fileName) {
  if (b.isEmpty()) Fail(fileName, QStringLiteral("the file is empty"));
  if (b.size() < jet::kMaskedOffset + jet::kMaskedLength || b[0] != jet::kHeaderPage ||
      (std::memcmp(b.constData() + jet::kSignatureOffset, jet::kJetSignature, 16) != 0 &&
       std::memcmp(b.constData() + jet::kSignatureOffset, jet::kAceSignature, 16) != 0))
    Fail(fileName, QStringLiteral("not an Access database file"));
  Header h;
  h.version = static_cast<unsigned char>(b[jet::kVersionOffset]);
  if (h.version > jet::kVersionNewest)
    Fail(fileName, QStringLiteral("unknown database format version %1").arg(h.version));
  const jet::Format& format = jet::FormatOf(h.version);
  if (b.size() % format.pageSize != 0)
    Fail(fileName, QStringLiteral("damaged: the file is not a whole number of pages"));
  const qsizetype pages = b.size() / format.pageSize;
  if (pages < 3) Fail(fileName, QStringLiteral("damaged: the file has no catalog"));

  std::array<uint8_t, jet::kMaskedLength> header;
  std::memcpy(header.data(), b.constData() + jet::kMaskedOffset, header.size());
  jet::Rc4(jet::kHeaderKey.data(), jet::kHeaderKey.size(), header.data(),
           h.version == jet::kVersionJet3 ? jet::kMaskedLengthJet3 : jet::kMaskedLength);
  auto masked = [&](int offset) { return header[static_cast<size_t>(offset - jet::kMaskedOffset)]; };
  h.codePage = masked(jet::kCodePageOffset) | (masked(jet::kCodePageOffset + 1) << 8);
  const uint32_t key = masked(jet::kDatabaseKeyOffset) | (masked(jet::kDatabaseKeyOffset + 1) << 8) |
                       (masked(jet::kDatabaseKeyOffset + 2) << 16) |
                       (static_cast<uint32_t>(masked(jet::kDatabaseKeyOffset + 3)) << 24);
  // From ACE on, a key means the pages are encrypted with the password's
  // key (Office encryption): without the password nothing can be read.
  if (key != 0 && h.version >= jet::kVersionAce)
    Fail(fileName, QStringLiteral("the file is encrypted: it is protected by a password"));
  h.decrypted = key != 0;
  if (key != 0) {
    // A Jet 3 or Jet 4 key masks each page with RC4 under the key and the
    // page's number. libmdb would undo that at each read; doing it here once
    // lets the checks and the row reader see the pages as they are meant,
    // and libmdb is then told the key is 0.
    auto* data = reinterpret_cast<uint8_t*>(b.data());
    for (qsizetype p = 1; p < pages; ++p) {
      const uint32_t k = key ^ static_cast<uint32_t>(p);
      const uint8_t pageKey[] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8),
                                 static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 24)};
      jet::Rc4(pageKey, 4, data + p * format.pageSize, static_cast<size_t>(format.pageSize));
    }
  }
  CheckTableDefinition(PageFile(b, h.version, fileName), 2, QStringLiteral("the catalog"));
  return h;
}

// Text decoding is ours to fix, not the environment's: libmdb takes its target
// character set from $MDBICONV (and a Jet 3 source set from
// $MDB_JET3_CHARSET), so its converters, which turn the names of tables and
// columns into UTF-8, are replaced by fixed ones here.
void FixDecoding(MdbHandle* m, int codePage) {
  mdb_iconv_close(m);
  const char* source = IS_JET3(m) ? Jet3Charset(codePage) : "UCS-2LE";
  m->iconv_in = iconv_open("UTF-8", source);
  m->iconv_out = iconv_open(source, "UTF-8");
}

// The columns and counts of a table as libmdb parsed its definition.
TableShape ShapeOf(MdbTableDef* t, const PageFile& file, uint32_t definitionPage, const QString& what,
                   const QString& holder) {
  TableShape shape;
  shape.name = QString::fromUtf8(t->name);
  shape.what = what;
  shape.holder = holder;
  shape.definitionPage = definitionPage;
  shape.varColumnCount = static_cast<int>(t->num_var_cols);
  shape.rowCount = file.U32(definitionPage, file.format().definitionRowCount);
  for (guint c = 0; c < t->columns->len; ++c) {
    const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(t->columns, c));
    ColumnShape s;
    s.name = QString::fromUtf8(col->name);
    s.type = static_cast<uint8_t>(col->col_type);
    s.number = col->col_num;
    s.varIndex = static_cast<int>(col->var_col_num);
    s.fixedOffset = col->fixed_offset;
    s.size = col->col_size;
    s.fixed = col->is_fixed != 0;
    s.scale = col->col_prec;  // libmdb names the bytes of precision and scale the other way round
    shape.columns.push_back(std::move(s));
  }
  return shape;
}

int ColumnNamed(const TableShape& shape, const char* name) {
  for (size_t c = 0; c < shape.columns.size(); ++c)
    if (shape.columns[c].name == QLatin1String(name)) return static_cast<int>(c);
  return -1;
}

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

}  // namespace

TableData ReadTable(QByteArray& bytes, const QString& fileName, const QString& tableName) {
  const Header header = CheckFile(bytes, fileName);
  const PageFile file(bytes, header.version, fileName);

  QuietEngine quiet;
  PageStream stream;
  stream.data = bytes.constData();
  stream.size = bytes.size();
  stream.budget = 64 * static_cast<size_t>(file.PageCount()) + 4096;
  auto fail = [&](const QString& reason) {
    if (stream.exhausted) Fail(fileName, QStringLiteral("damaged: its pages link in a loop"));
    const QString engine = quiet.LastMessage();
    Fail(fileName, engine.isEmpty() ? reason : reason + QStringLiteral(" (") + engine + QLatin1Char(')'));
  };
  // libmdb's warnings are reasons: whatever it printed while it parsed a
  // definition fails the read, quoting it.
  auto failOnWarning = [&](const QString& reason) {
    if (!quiet.LastMessage().isEmpty() || stream.exhausted) fail(reason);
  };

  // From memory, not by name: mdb_open would search $MDBPATH for a missing
  // file, and the bytes it reads are the ones that were checked.
  HandlePtr handle(mdb_open_buffer(bytes.data(), static_cast<size_t>(bytes.size()), MDB_NOFLAGS));
  if (!handle) fail(QStringLiteral("not an Access database file"));
  failOnWarning(QStringLiteral("damaged: the header cannot be read"));
  MdbHandle* m = handle.get();
  // libmdb has no call that reads pages through a stream of the caller's or
  // forgets a key whose pages were decrypted here, so its MdbFile is set
  // directly (mdb_reader_test checks that the library lays it out as its
  // header says).
  FILE* counted = fopencookie(&stream, "r", cookie_io_functions_t{&PageStream::Read, nullptr,
                                                                  &PageStream::Seek, &PageStream::Close});
  if (!counted) fail(QStringLiteral("out of memory"));
  fclose(m->f->stream);
  m->f->stream = counted;
  if (header.decrypted) m->f->db_key = 0;
  FixDecoding(m, header.codePage);

  // The catalog's rows are read here rather than by mdb_read_catalog: that
  // one also parses every object's property blob (LvProp), and a damaged
  // blob sends it round for ever, allocating, and dumps it to stdout. Names
  // and pages are all a table lookup needs.
  uint32_t tablePage = 0;
  {
    const QString what = QStringLiteral("the catalog");
    MdbCatalogEntry catalog{};
    catalog.mdb = m;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    std::snprintf(catalog.object_name, sizeof catalog.object_name, "%s", "MSysObjects");
    TablePtr objects(mdb_read_table(&catalog));
    if (!objects || !mdb_read_columns(objects.get()) || !objects->columns)
      fail(QStringLiteral("damaged: the catalog cannot be read"));
    failOnWarning(QStringLiteral("damaged: the catalog cannot be read"));
    const TableShape shape = ShapeOf(objects.get(), file, 2, what, QStringLiteral("the catalog MSysObjects"));
    const int id = ColumnNamed(shape, "Id");
    const int name = ColumnNamed(shape, "Name");
    const int type = ColumnNamed(shape, "Type");
    if (id < 0 || name < 0 || type < 0) fail(QStringLiteral("damaged: the catalog has no Id, Name and Type"));
    bool found = false;
    for (const auto& row : ReadRows(file, shape, header.codePage)) {
      const Field& t = row[static_cast<size_t>(type)];
      const Field& n = row[static_cast<size_t>(name)];
      const Field& i = row[static_cast<size_t>(id)];
      if (t.kind != Field::Kind::Text || (t.text.toInt() & 0x7F) != MDB_TABLE) continue;
      // Table names are matched without regard to case, as Jet matches them;
      // the first in the catalog's order wins.
      if (n.kind != Field::Kind::Text || n.text.compare(tableName, Qt::CaseInsensitive) != 0) continue;
      if (!found && i.kind == Field::Kind::Text) {
        tablePage = static_cast<uint32_t>(i.text.toLongLong()) & 0x00FFFFFF;
        found = true;
      }
    }
    if (!found) fail(QStringLiteral("there is no table \"%1\"").arg(tableName));
  }

  const QString what = QStringLiteral("table \"%1\"").arg(tableName);
  CheckTableDefinition(file, tablePage, what);
  MdbCatalogEntry entry{};
  entry.mdb = m;
  entry.object_type = MDB_TABLE;
  entry.table_pg = tablePage;
  const QByteArray name = tableName.toUtf8();
  std::snprintf(entry.object_name, sizeof entry.object_name, "%s", name.constData());
  TablePtr table(mdb_read_table(&entry));
  if (!table) fail(QStringLiteral("damaged: the definition of %1 cannot be read").arg(what));
  if (!mdb_read_columns(table.get()) || !table->columns)
    fail(QStringLiteral("damaged: the columns of %1 cannot be read").arg(what));
  failOnWarning(QStringLiteral("damaged: the definition of %1 cannot be read").arg(what));
  const TableShape shape = ShapeOf(table.get(), file, tablePage, what, QStringLiteral("the table %1").arg(tableName));

  TableData data;
  for (const ColumnShape& c : shape.columns) data.columnNames.push_back(c.name);
  data.rows = ReadRows(file, shape, header.codePage);
  return data;
}

}  // namespace pelorin::mdb
