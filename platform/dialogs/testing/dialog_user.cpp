#include "platform/dialogs/testing/dialog_user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace pelorin::dialogs::testing {
namespace {

qint64 Now() {
  static QElapsedTimer clock = [] {
    QElapsedTimer c;
    c.start();
    return c;
  }();
  return clock.elapsed();
}

// The modal dialog a person would answer now: shown, on top of the modal
// stack, and in the active window.
QDialog* ActiveModalDialog() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow()) return nullptr;
  return dialog;
}

// Types `text` key by key; QTest::keyClicks knows only ASCII.
void TypeText(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString key = text.mid(i, length);
    i += length - 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(widget, &release);
  }
}

QString Describe(QWidget* widget) {
  return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                         widget->windowTitle());
}

}  // namespace

DialogUser::DialogUser(QString what, const QMetaObject& kind, Answer answer, int expected,
                       std::chrono::milliseconds deadline)
    : what_(std::move(what)), kind_(kind), answer_(std::move(answer)), expected_(expected),
      deadline_(deadline), since_(Now()) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
  timer_.start(10);
}

DialogUser::~DialogUser() {
  timer_.stop();
  if (answering_ && answering_->isVisible()) answering_->reject();
}

void DialogUser::fail(const QString& text) { problems_ << text; }

void DialogUser::look() {
  const qint64 waited = Now() - since_;
  const bool late = waited > deadline_.count();
  if (answering_) {
    if (!answering_->isVisible()) {
      answering_ = nullptr;
      ++closed_;
      since_ = Now();
    } else if (late) {
      fail(QStringLiteral("%1 did not close within %2 ms after the test %3; rejected it")
               .arg(what_).arg(deadline_.count()).arg(how_));
      QPointer<QDialog> stuck = answering_;
      answering_ = nullptr;
      stuck->reject();
      since_ = Now();
    }
    return;
  }
  QDialog* dialog = ActiveModalDialog();
  if (!dialog) {
    if (late && answered_ < expected_ && problems_.isEmpty()) {
      QWidget* other = QApplication::activeModalWidget();
      fail(QStringLiteral("waited %1 ms for %2 (%3 of %4) to become the active modal dialog; %5")
               .arg(deadline_.count()).arg(what_).arg(answered_ + 1).arg(expected_)
               .arg(other ? Describe(other) + QStringLiteral(" was up, not active")
                          : QStringLiteral("none came")));
    }
    return;
  }
  if (!kind_.cast(dialog) || answered_ >= expected_) {
    fail(QStringLiteral("while waiting for %1, %2 came up that the test did not expect; rejected it")
             .arg(what_, Describe(dialog)));
    dialog->reject();
    return;
  }
  ++answered_;
  answering_ = dialog;
  since_ = Now();
  how_ = answer_(dialog);
}

bool DialogUser::WaitUntilDone() {
  QElapsedTimer clock;
  clock.start();
  // Each dialog has its own deadline to come and to close: the whole wait
  // is bounded by their sum.
  const qint64 limit = 2 * deadline_.count() * std::max(expected_, 1);
  while (closed_ < expected_ && problems_.isEmpty() && clock.elapsed() < limit)
    QTest::qWait(10);
  if (closed_ < expected_ && problems_.isEmpty())
    fail(QStringLiteral("waited %1 ms for %2 dialogs of %3 to be answered; %4 were")
             .arg(limit).arg(expected_).arg(what_).arg(closed_));
  return Done();
}

bool DialogUser::Done() const { return problems_.isEmpty() && answered_ == expected_ && !answering_; }

QString DialogUser::Problem() const {
  if (!problems_.isEmpty()) return problems_.join(QStringLiteral("; "));
  if (answered_ != expected_)
    return QStringLiteral("expected %1 of %2, %3 came").arg(expected_).arg(what_).arg(answered_);
  if (answering_) return QStringLiteral("%1 is still open after the test %2").arg(what_, how_);
  return QString();
}

DialogUser::Answer InTurn(QList<DialogUser::Answer> answers) {
  auto next = std::make_shared<qsizetype>(0);
  return [answers = std::move(answers), next](QDialog* dialog) {
    if (*next >= answers.size()) {
      dialog->reject();
      return QStringLiteral("had no answer left for it, and rejected it");
    }
    return answers[(*next)++](dialog);
  };
}

DialogUser::Answer TypeFileName(const QString& name) {
  return [name](QDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) {
      dialog->reject();
      return QStringLiteral("found no name box, and cancelled");
    }
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, name);
    // The name box's completion list would take the Enter for itself.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QTest::keyClick(edit, Qt::Key_Return);
    return QStringLiteral("typed \"%1\" and pressed Enter").arg(name);
  };
}

DialogUser::Answer ClickButton(QDialogButtonBox::StandardButton which, const QString& name) {
  return [which, name](QDialog* dialog) {
    QAbstractButton* button = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
      button = box->button(static_cast<QMessageBox::StandardButton>(which));
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
      if (!button) button = box->button(which);
    if (!button) {
      dialog->reject();
      return QStringLiteral("found no %1 button, and rejected the dialog").arg(name);
    }
    button->click();
    return QStringLiteral("clicked %1").arg(name);
  };
}

DialogUser::Answer ClickCancel() { return ClickButton(QDialogButtonBox::Cancel, QStringLiteral("Cancel")); }

FileDialogView LookAt(QFileDialog* dialog) {
  FileDialogView view;
  if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int i = 0; i < combo->count(); ++i) view.types << combo->itemText(i);
    view.selectedType = combo->currentIndex();
  }
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    view.fileNameBox = edit->text();
  view.nameFilters = dialog->nameFilters();
  view.native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
  return view;
}

}  // namespace pelorin::dialogs::testing
