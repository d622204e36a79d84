#include "platform/data/data_control.h"

#include "platform/core/error.h"
#include "platform/data/mdb_reader.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace pelorin {
namespace {

[[noreturn]] void Fail(const QString& message) { throw Error(ErrorCode::Database, message); }

// Letter case is folded one UTF-16 unit at a time (simple case folding), so a
// folded text has the length of the original and a find can fold the
// literal as it hashes and compares it, without building a folded copy.
// Symbols are ASCII: those fold with one compare and no table.
inline char16_t Fold(char16_t c) {
  if (c < 0x80) [[likely]]
    return static_cast<char16_t>(c + (static_cast<unsigned>(c - u'A') < 26u ? 32 : 0));
  return QChar::toCaseFolded(c);
}

// Keys of up to four units (every element symbol) are held whole in one
// 64-bit word, folded, so that a find compares one word; longer ones are
// compared unit by unit against a copy in one array.
constexpr qsizetype kWordUnits = 4;

struct FoldedKey {
  uint64_t word = 0;  // the first kWordUnits folded units, 16 bits each
  uint32_t hash = 0;
};

// Folds and hashes in one pass. A multiply per unit and one final mix whose
// high bits become the hash: the table takes its low bits.
inline FoldedKey FoldKey(const char16_t* units, qsizetype size) {
  FoldedKey key;
  if (size <= kWordUnits) [[likely]] {
    for (qsizetype i = 0; i < size; ++i) key.word |= static_cast<uint64_t>(Fold(units[i])) << (16 * i);
    const uint64_t h = (key.word ^ static_cast<uint64_t>(size)) * 0x9E3779B97F4A7C15ull;
    key.hash = static_cast<uint32_t>(h >> 32);
    return key;
  }
  uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(size);
  for (qsizetype i = 0; i < size; ++i) h = (h ^ Fold(units[i])) * 0x100000001B3ull;
  h *= 0x9E3779B97F4A7C15ull;
  key.hash = static_cast<uint32_t>(h >> 32);
  return key;
}

// Every global generation number is taken once, so the pair of a control
// and its generation never repeats, even for a control made where another
// one was.
uint64_t NextGeneration() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Open-addressing table from a folded key to the first row holding it.
class FoldedIndex {
 public:
  void Build(const std::vector<QString>& text, const std::vector<uint8_t>& hasText) {
    size_t capacity = 8;
    while (capacity < text.size() * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    pool_.clear();
    for (size_t row = 0; row < text.size(); ++row) {
      if (!hasText[row]) continue;
      const QString& key = text[row];
      const FoldedKey folded = FoldKey(QStringView(key).utf16(), key.size());
      const auto length = static_cast<uint32_t>(key.size());
      // An earlier row in the table's order keeps the key.
      if (Lookup(folded, QStringView(key).utf16(), key.size()) >= 0) continue;
      size_t i = folded.hash & mask_;
      while (slots_[i].row >= 0) i = (i + 1) & mask_;
      Slot slot{folded.word, folded.hash, static_cast<int32_t>(row), length, 0};
      if (length > kWordUnits) {
        slot.offset = static_cast<uint32_t>(pool_.size());
        for (QChar c : key) pool_.push_back(Fold(c.unicode()));
      }
      slots_[i] = slot;
    }
    BuildDirect();
  }

  // The first row whose folded key equals `literal` folded, or -1.
  int Find(QStringView literal) const {
    // A short ASCII literal, as every symbol is: folded into its word and
    // compared with each slot's word in a loop of its own.
    const char16_t* units = literal.utf16();
    const qsizetype size = literal.size();
    if (size > kWordUnits) return FindGeneral(literal);
    uint64_t word = 0;
    for (qsizetype i = 0; i < size; ++i) {
      const char16_t c = units[i];
      if (c >= 0x80) [[unlikely]]
        return FindGeneral(literal);
      word |= static_cast<uint64_t>(Fold(c)) << (16 * i);
    }
    if (hasDirect_) [[likely]] {
      const DirectSlot& d = direct_[((word ^ static_cast<uint64_t>(size)) * multiplier_) >> shift_];
      return d.word == word && d.length == static_cast<uint64_t>(size) ? d.row : -1;
    }
    const auto hash =
        static_cast<uint32_t>(((word ^ static_cast<uint64_t>(size)) * 0x9E3779B97F4A7C15ull) >> 32);
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.row < 0) return -1;
      if (s.word == word && s.length == static_cast<uint64_t>(size)) return s.row;
    }
  }

 // The direct table for a find inline in the caller; its slots are null
  // where there is none.
  void Describe(detail::FastColumn& column) const {
    column.keySlots = hasDirect_ ? direct_.data() : nullptr;
    column.multiplier = multiplier_;
    column.shift = shift_;
  }

 private:
  // Short keys (every symbol and element number) again, in a table without
  // collisions: a multiplier is sought at Build under which no two short
  // keys share a slot, so that a find of a short ASCII literal looks at one
  // slot. Where none turns up (a large table), finds probe slots_ instead.
  using DirectSlot = detail::ShortKeySlot;

  void BuildDirect() {
    hasDirect_ = false;
    direct_.clear();
    std::vector<const Slot*> keys;
    for (const Slot& s : slots_)
      if (s.row >= 0 && s.length <= kWordUnits) keys.push_back(&s);
    if (keys.size() > 4096) return;
    int bits = 4;
    while ((size_t{1} << bits) < keys.size() * 8) ++bits;
    uint64_t candidate = 0x2545F4914F6CDD1Dull;
    std::vector<uint8_t> used;
    for (int b = bits; b <= bits + 4 && b <= 16; ++b) {
      for (int attempt = 0; attempt < 32; ++attempt) {
        candidate += 0x9E3779B97F4A7C15ull;
        uint64_t m = candidate;
        m = (m ^ (m >> 30)) * 0xBF58476D1CE4E5B9ull;
        m = ((m ^ (m >> 27)) * 0x94D049BB133111EBull) | 1;
        const int shift = 64 - b;
        used.assign(size_t{1} << b, 0);
        bool clash = false;
        for (const Slot* k : keys) {
          uint8_t& u = used[((k->word ^ k->length) * m) >> shift];
          if (u) {
            clash = true;
            break;
          }
          u = 1;
        }
        if (clash) continue;
        direct_.assign(size_t{1} << b, DirectSlot{});
        for (const Slot* k : keys) direct_[((k->word ^ k->length) * m) >> shift] = {k->word, k->row, k->length};
        multiplier_ = m;
        shift_ = shift;
        hasDirect_ = true;
        return;
      }
    }
  }

  struct Slot {
    uint64_t word = 0;
    uint32_t hash = 0;
    int32_t row = -1;
    uint32_t length = 0;
    uint32_t offset = 0;  // of the folded key in pool_, when it is longer than a word
  };

  [[gnu::noinline]] int FindGeneral(QStringView literal) const {
    return Lookup(FoldKey(literal.utf16(), literal.size()), literal.utf16(), literal.size());
  }

  int Lookup(const FoldedKey& key, const char16_t* units, qsizetype size) const {
    for (size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.row < 0) return -1;
      if (s.hash != key.hash || s.length != static_cast<uint64_t>(size)) continue;
      if (size <= kWordUnits) {
        if (s.word == key.word) return s.row;
      } else if (Equal(pool_.data() + s.offset, units, size)) {
        return s.row;
      }
    }
  }
  static bool Equal(const char16_t* folded, const char16_t* literal, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
      if (folded[i] != Fold(literal[i])) return false;
    return true;
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  std::vector<char16_t> pool_;
  std::vector<DirectSlot> direct_;
  uint64_t multiplier_ = 0;
  int shift_ = 0;
  bool hasDirect_ = false;
};

}  // namespace

struct DataControl::View {
  struct Column {
    QString name;
    std::vector<QString> text;     // per row: the field's text form
    std::vector<uint8_t> hasText;  // 0 for a null or a value with no text form
    std::vector<uint8_t> isNull;
    FoldedIndex index;
  };
  QString fileName;
  QString tableName;
  std::vector<Column> columns;
  int rowCount = 0;

  int ColumnIndex(QStringView name) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].name.size() == name.size() &&
          QStringView(columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
        return static_cast<int>(i);
    return -1;
  }
};

DataControl::DataControl() : generation_(NextGeneration()) {}
DataControl::~DataControl() = default;

void DataControl::Refresh() {
  const QString fileName = DatabaseName;
  if (fileName.isEmpty()) {
    Close();
    Fail(QStringLiteral("Cannot read the database file: no file name is set"));
  }
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Close();
    Fail(QStringLiteral("Cannot read the database file \"%1\": %2").arg(fileName, file.errorString()));
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    Close();
    Fail(QStringLiteral("Cannot read the database file \"%1\": %2").arg(fileName, file.errorString()));
  }
  file.close();
  RefreshFromBytes(std::move(bytes), fileName);
}

void DataControl::RefreshFromBytes(QByteArray bytes, const QString& fileName) {
  // The old view goes first: a failed refresh leaves the view closed rather
  // than showing the records of a file the settings no longer name.
  Close();
  if (Connect.compare(QStringLiteral("Access"), Qt::CaseInsensitive) != 0 && !Connect.isEmpty())
    Fail(QStringLiteral("Cannot read the database file \"%1\": unsupported connection type \"%2\"")
             .arg(fileName, Connect));
  mdb::TableData data = mdb::ReadTable(bytes, fileName, RecordSource);

  auto view = std::make_unique<View>();
  view->fileName = fileName;
  view->tableName = RecordSource;
  view->rowCount = static_cast<int>(data.rows.size());
  view->columns.resize(data.columnNames.size());
  for (size_t c = 0; c < data.columnNames.size(); ++c) {
    View::Column& column = view->columns[c];
    column.name = data.columnNames[c];
    column.text.reserve(data.rows.size());
    for (auto& row : data.rows) {
      mdb::Field& field = row[c];
      column.hasText.push_back(field.kind == mdb::Field::Kind::Text);
      column.isNull.push_back(field.kind == mdb::Field::Kind::Null);
      column.text.push_back(std::move(field.text));
    }
    column.index.Build(column.text, column.hasText);
  }
  view_ = std::move(view);
  fast_.resize(view_->columns.size());
  for (size_t c = 0; c < view_->columns.size(); ++c) {
    const View::Column& column = view_->columns[c];
    fast_[c].text = column.text.data();
    fast_[c].hasText = column.hasText.data();
    column.index.Describe(fast_[c]);
  }
  fastCount_ = static_cast<unsigned>(fast_.size());
  generation_ = NextGeneration();
  current_ = view_->rowCount > 0 ? 0 : -1;
  noMatch_ = false;
  foundColumn_ = -1;
  foundText_ = nullptr;
  foundSize_ = -1;  // no literal's: the memo of the last find is empty
}

void DataControl::Close() {
  fast_.clear();
  fastCount_ = 0;
  view_.reset();
  generation_ = NextGeneration();
  current_ = -1;
  noMatch_ = false;
  foundColumn_ = -1;
  foundText_ = nullptr;
  foundSize_ = -1;  // no literal's: the memo of the last find is empty
}


int DataControl::ColumnIndex(QStringView column) const {
  if (!view_) Fail(QStringLiteral("The element view is not open"));
  const int index = view_->ColumnIndex(column);
  if (index < 0)
    Fail(QStringLiteral("Table \"%1\" of the database file \"%2\" has no column \"%3\"")
             .arg(view_->tableName, view_->fileName, column.toString()));
  return index;
}

void DataControl::FindFirst(QStringView column, QStringView literal) {
  FindFirst(ColumnIndex(column), literal);
}

// The finds that the inline FindFirst leaves: the checks and their errors,
// and literals that are long or not ASCII.
void DataControl::FindFirstGeneral(int column, QStringView literal) {
  const View* view = view_.get();
  if (!view || static_cast<size_t>(column) >= view->columns.size()) [[unlikely]]
    FailColumn(column);
  const View::Column& c = view->columns[static_cast<size_t>(column)];
  const int row = literal.utf16() == foundText_ && literal.size() == foundSize_ && column == foundColumn_
                      ? foundRow_
                      : c.index.Find(literal);
  noMatch_ = row < 0;
  if (row >= 0) Found(column, row, c.text[static_cast<size_t>(row)]);
}

QString DataControl::FieldText(QStringView column) const { return FieldText(ColumnIndex(column)); }

// The checks of every read, with their messages out of the way of the
// reads that pass them.
void DataControl::FailColumn(int column) const {
  if (!view_) Fail(QStringLiteral("The element view is not open"));
  Fail(QStringLiteral("Table \"%1\" has no column number %2").arg(view_->tableName).arg(column));
}

void DataControl::FailRead(int column) const {
  if (!view_ || static_cast<size_t>(column) >= view_->columns.size()) FailColumn(column);
  if (current_ < 0)
    Fail(QStringLiteral("Table \"%1\" of the database file \"%2\" has no current record")
             .arg(view_->tableName, view_->fileName));
  const View::Column& c = view_->columns[column];
  Fail(QStringLiteral("Field \"%1\" of record %2 of table \"%3\" in \"%4\" %5")
           .arg(c.name)
           .arg(current_ + 1)
           .arg(view_->tableName, view_->fileName,
                c.isNull[current_] ? QStringLiteral("is null and has no text form")
                                   : QStringLiteral("has no text form")));
}

QString DataControl::FieldText(int column) const {
  (void)FieldView(column);  // raises what a read raises
  return view_->columns[column].text[current_];
}

int DataControl::RecordCount() const { return view_ ? view_->rowCount : 0; }

void DataControl::MoveFirst() {
  if (view_ && view_->rowCount > 0) current_ = 0;
}
void DataControl::MovePrevious() {
  if (current_ > 0) --current_;
}
void DataControl::MoveNext() {
  if (view_ && current_ + 1 < view_->rowCount) ++current_;
}
void DataControl::MoveLast() {
  if (view_ && view_->rowCount > 0) current_ = view_->rowCount - 1;
}

}  // namespace pelorin
