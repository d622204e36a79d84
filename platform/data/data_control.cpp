#include "platform/data/data_control.h"

#include "platform/core/error.h"
#include "platform/core/last_reading.h"
#include "platform/data/folded_index.h"
#include "platform/data/mdb_reader.h"

#include <QFile>

#include <atomic>
#include <cstdint>
#include <vector>

namespace pelorin {
namespace {

[[noreturn]] void Fail(const QString& message) { throw Error(ErrorCode::Database, message); }

// Every global generation number is taken once, so the pair of a control
// and its generation never repeats, even for a control made where another
// one was.
uint64_t NextGeneration() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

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
  static LastReading<std::shared_ptr<const View>> last;
  const QString what = fileName + QChar(0) + RecordSource;
  if (std::optional<std::shared_ptr<const View>> known = last.Find(bytes, what)) {
    view_ = *std::move(known);
  } else {
    // The reader may decrypt the bytes in place; the memo keeps them as read.
    const QByteArray read = bytes;
    mdb::TableData data = mdb::ReadTable(bytes, fileName, RecordSource);
    auto view = std::make_shared<View>();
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
    view_ = view;
    last.Keep(read, what, std::move(view));
  }
  generation_ = NextGeneration();
  current_ = view_->rowCount > 0 ? 0 : -1;
  noMatch_ = false;
}

void DataControl::Close() {
  view_.reset();
  generation_ = NextGeneration();
  current_ = -1;
  noMatch_ = false;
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

void DataControl::FindFirst(int column, QStringView literal) {
  const View* view = view_.get();
  if (!view || static_cast<size_t>(column) >= view->columns.size()) [[unlikely]]
    FailColumn(column);
  const int row = view->columns[static_cast<size_t>(column)].index.Find(literal);
  noMatch_ = row < 0;
  if (row >= 0) current_ = row;
}

qsizetype DataControl::LongestText(int column) const {
  const View* view = view_.get();
  if (!view || static_cast<size_t>(column) >= view->columns.size()) [[unlikely]]
    FailColumn(column);
  return view->columns[static_cast<size_t>(column)].index.Longest();
}

QStringView DataControl::FieldView(int column) const {
  if (view_ && static_cast<size_t>(column) < view_->columns.size() && current_ >= 0) [[likely]] {
    const View::Column& c = view_->columns[static_cast<size_t>(column)];
    if (c.hasText[current_]) [[likely]]
      return c.text[current_];
  }
  FailRead(column);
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
