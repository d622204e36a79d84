#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace pelorin {

// The data-source control: a view over every record of one table of an
// Access database file (Jet 3, Jet 4 or ACE, but no encrypted ACE file),
// read by mdb_reader: libmdb for the table definitions, a bounds-checked
// reader of our own for the rows. Its settings are public fields that the
// window and the server set before Refresh(), which opens the file named by
// DatabaseName and reads RecordSource into the view.
//
// The view has a current record and a no-match flag that every user shares.
// Finds compare a literal text with a column, ignoring letter case, and cost
// O(1): Refresh() builds a case-folded index of each column (FoldedIndex),
// keeping the first record in the table's own order for each key.
//
// Every failure raises pelorin::Error with ErrorCode::Database and a message
// that names the file and the reason; nothing is printed.
class DataControl {
 public:
  DataControl();
  ~DataControl();
  DataControl(const DataControl&) = delete;
  DataControl& operator=(const DataControl&) = delete;

  // "Access" (or empty): the only kind of source there is.
  QString Connect = QStringLiteral("Access");
  QString DatabaseName;
  // Advisory only: the file is read whole and closed again within Refresh(),
  // so it is never held open, shared or not.
  bool Exclusive = false;
  // The view is always read-only, whatever this says: there is no writing
  // through this control. false is accepted and changes nothing.
  bool ReadOnly = true;
  // The table's name, matched without regard to letter case.
  QString RecordSource = QStringLiteral("ATOMS");

  // Opens DatabaseName, reads the table RecordSource whole and closes the
  // file again. On failure the view is left closed, never half-read.
  void Refresh();
  // Refresh() from the bytes of a file already in memory; `fileName` is only
  // used in messages. Refresh() reads the file and comes here.
  void RefreshFromBytes(QByteArray bytes, const QString& fileName);
  // Drops the view; the settings stay.
  void Close();
  bool IsOpen() const { return view_ != nullptr; }

  // A number that changes whenever the view is refreshed or closed (and
  // that no other state of any DataControl in the program has had), so a
  // user may keep column numbers or field views for as long as it stays
  // the same.
  uint64_t Generation() const { return generation_; }

  // Makes the first record, in the table's order, whose `column` equals
  // `literal` without regard to letter case the current one; sets NoMatch()
  // when there is none (the current record then stays where it was).
  // `literal` is data: no character in it has a special meaning.
  // Raises a Database error when the view is closed or has no such column.
  void FindFirst(QStringView column, QStringView literal);
  bool NoMatch() const { return noMatch_; }
  // The current record and the no-match flag as a find of this generation
  // that found `row` left them, and as one that found nothing: for a user
  // that keeps what its finds gave rather than finding again.
  void RepeatFind(int row) {
    noMatch_ = false;
    current_ = row;
  }
  void RepeatNoMatch() { noMatch_ = true; }

  // The number of a column, matched without regard to case, for the
  // overloads below that skip the name lookup; valid until the next
  // Refresh(). Raises a Database error when there is no such column.
  int ColumnIndex(QStringView column) const;
  void FindFirst(int column, QStringView literal);
  // The length of the longest text of `column`: a longer literal finds
  // nothing. Raises like FindFirst.
  qsizetype LongestText(int column) const;
  QString FieldText(int column) const;
  // FieldText without a copy: a view of the stored text, valid until the
  // next Refresh() or Close() (see Generation()). Same errors.
  QStringView FieldView(int column) const;

  // The text of `column` in the current record: text as stored, numbers in
  // their shortest decimal form with "." (a Single 1.008 reads "1.008"),
  // without an exponent from 1e-5 up to 1e15; Currency as its decimal value
  // ("3.5"); a date as "YYYY-MM-DD hh:mm:ss"; a Boolean as "True" or "False".
  // Raises a Database error for a null field, a missing column, or when there
  // is no current record.
  QString FieldText(QStringView column) const;

  // Record navigation, for the navigation bar. Positions count from 0;
  // -1 means no current record (an empty table).
  int RecordCount() const;
  int AbsolutePosition() const { return current_; }
  void MoveFirst();
  void MovePrevious();  // stops at the first record
  void MoveNext();      // stops at the last record
  void MoveLast();

 private:
  [[noreturn]] void FailColumn(int column) const;
  [[noreturn]] void FailRead(int column) const;

  struct View;
  // Never changed once built: a refresh of the same bytes shares it.
  std::shared_ptr<const View> view_;
  int current_ = -1;
  bool noMatch_ = false;
  uint64_t generation_;
};

}  // namespace pelorin
