#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

class QDialog;
class QFileDialog;
struct QMetaObject;

namespace pelorin::dialogs::testing {

// Answers the modal dialogs of one kind that come up while it lives, the way
// a person does, each one exactly once:
//   - it waits until the dialog is the active modal widget and its window is
//     active (so that typing lands where a person's typing would),
//   - answers it (types a name and presses Enter, clicks a button ...),
//   - and waits until the dialog has closed.
// Every wait has a deadline. A dialog that does not close in time is
// rejected, and so is any modal dialog beyond the expected number or of
// another kind, so that the code under test returns and the test can fail
// with Problem(), which says what was waited for.
//
//   DialogUser user(u"the open prompt"_qs, QFileDialog::staticMetaObject,
//                   TypeFileName(path));
//   common.ShowOpen();
//   QVERIFY2(user.Done(), qPrintable(user.Problem()));
class DialogUser {
 public:
  // Does something to `dialog` and answers how a person would say it
  // ("typed 'a.mdb' and pressed Enter").
  using Answer = std::function<QString(QDialog* dialog)>;

  static constexpr std::chrono::milliseconds kDeadline{30000};

  DialogUser(QString what, const QMetaObject& kind, Answer answer, int expected = 1,
             std::chrono::milliseconds deadline = kDeadline);
  ~DialogUser();
  DialogUser(const DialogUser&) = delete;
  DialogUser& operator=(const DialogUser&) = delete;

  // Dialogs answered so far.
  int Answered() const { return answered_; }

  // Serves events until `expected` dialogs have been answered and have
  // closed, or the deadline passes. True when all went as expected.
  bool WaitUntilDone();

  // True when exactly the expected number of dialogs came, each was answered
  // and closed, and no other modal dialog came up.
  bool Done() const;

  // What went wrong, empty while nothing did.
  QString Problem() const;

 private:
  void look();
  void fail(const QString& text);

  QString what_;
  const QMetaObject& kind_;
  Answer answer_;
  int expected_;
  std::chrono::milliseconds deadline_;
  QTimer timer_;
  qint64 since_ = 0;  // when the current wait began, by the monotonic clock
  QPointer<QDialog> answering_;
  QString how_;
  int answered_ = 0;
  int closed_ = 0;
  QStringList problems_;
};

// Answers the first dialog with the first of `answers`, the second with the
// second, and so on; for dialogs of several kinds in turn (a message box,
// then a file dialog ...), a DialogUser of QDialog's kind. A dialog beyond
// them is rejected.
DialogUser::Answer InTurn(QList<DialogUser::Answer> answers);

// Types `name` into a file dialog's name box, over what it holds, and
// presses Enter.
DialogUser::Answer TypeFileName(const QString& name);

// Clicks a dialog's Cancel button (a file dialog's, or a message box's).
DialogUser::Answer ClickCancel();

// Clicks a message box's or a button box's standard button `which`, called
// `name` in messages.
DialogUser::Answer ClickButton(QDialogButtonBox::StandardButton which, const QString& name);

// A file dialog as a person sees it before answering: its file types as
// shown, the one selected, and what stands in its name box.
struct FileDialogView {
  QStringList types;
  int selectedType = -1;
  QString fileNameBox;
  QStringList nameFilters;
  bool native = true;
};
FileDialogView LookAt(QFileDialog* dialog);

}  // namespace pelorin::dialogs::testing
