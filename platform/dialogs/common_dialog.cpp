#include "platform/dialogs/common_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

namespace pelorin {
namespace {

// The one spelling of a file type that QFileDialog reads patterns from:
// "label (p1 p2)". Its own combo box shows this text; ShowOpen puts the bare
// label back in its place.
QString QtNameFilter(const FileType& type) {
  return type.label + QStringLiteral(" (") + type.patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

bool IsRegularFile(const QString& path) { return QFileInfo(path).isFile(); }

// Qt's dialog takes a pattern in the file-name box for a file name and
// closes with it. The open prompt reads it as a filter instead:
// "*.mdb" and Open shows the matching files and keeps the prompt up, so that
// a user who just presses Enter is shown the database files, not sent away
// with a name that names no file.
class OpenPrompt : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* model = findChild<QFileSystemModel*>();
    const QString text = edit ? edit->text().trimmed() : QString();
    const bool pattern = text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
    if (model && pattern && !QFileInfo(directory(), text).exists()) {
      QStringList patterns;
      for (const QString& p : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        patterns << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
      }
      model->setNameFilters(patterns);
      return;
    }
    QFileDialog::accept();
  }

  // Qt's dialog gives its list's columns fixed widths, which cut a longer
  // heading ("タイプ" shown as "ﾀ…"): each is widened to its heading once the
  // dialog is shown, when the header knows its font and style.
  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    for (int i = 0; i < header->count(); ++i)
      if (!header->isSectionHidden(i) && header->sectionSize(i) < header->sectionSizeHint(i))
        header->resizeSection(i, header->sectionSizeHint(i));
  }
};

}  // namespace

std::vector<FileType> ParseFilter(const QString& filter) {
  std::vector<FileType> types;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    FileType type{parts[i], {}};
    for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = raw.trimmed();
      if (pattern.isEmpty()) continue;
      // "*.*" means every file on the prompt, names without a dot too, where
      // Qt's dialog would show only names with a dot.
      type.patterns.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    if (type.patterns.isEmpty()) type.patterns.append(QStringLiteral("*"));
    types.push_back(std::move(type));
  }
  return types;
}

QString HelpDocumentFor(const QString& helpFile, const QString& executablePath) {
  if (helpFile.isEmpty()) return QString();
  const QString exeFolder = QFileInfo(executablePath).absolutePath();
  const QFileInfo help(QDir(exeFolder), helpFile);
  const QString suffix = help.suffix().toLower();
  if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
    return IsRegularFile(help.absoluteFilePath()) ? help.absoluteFilePath() : QString();
  }
  const QString stem = help.completeBaseName();
  const QString share = QDir::cleanPath(exeFolder + QStringLiteral("/../share/pelorin/help"));
  for (const QString& folder : {help.absolutePath(), share}) {
    for (const QString& name : {stem + QStringLiteral(".html"), stem + QStringLiteral("/index.html")}) {
      const QString candidate = folder + QLatin1Char('/') + name;
      if (IsRegularFile(candidate)) return candidate;
    }
  }
  return QString();
}

CommonDialog::CommonDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

void CommonDialog::ShowOpen() {
  const std::vector<FileType> types = ParseFilter(Filter);

  // The prompt is centred on its owner as the owner will be shown: a window
  // that sizes itself only at its polish (one loaded for a client) does it now.
  if (owner_) owner_->ensurePolished();
  OpenPrompt dialog(owner_);
  // Qt's own dialog, not the desktop's: the same on every desktop, and one
  // that a test can drive. No title, folder or flags of our own: an open
  // prompt that takes any name typed: the locating steps check the name themselves.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);

  QStringList qtFilters;
  for (const FileType& type : types) qtFilters.append(QtNameFilter(type));
  const int selected =
      (FilterIndex >= 1 && FilterIndex <= static_cast<int>(types.size())) ? FilterIndex - 1 : 0;
  auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (!qtFilters.isEmpty()) {
    dialog.setNameFilters(qtFilters);
    dialog.selectNameFilter(qtFilters[selected]);
    // The file types read as given ("ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)"), not in Qt's
    // spelling; the dialog applies a filter by its index, so only the shown
    // text changes.
    for (int i = 0; combo && i < combo->count() && i < static_cast<int>(types.size()); ++i) {
      combo->setItemText(i, types[i].label);
    }
  }
  // selectFile puts a name that matches no file, a pattern too, into the
  // file-name box as it stands.
  if (!FileName.isEmpty()) dialog.selectFile(FileName);

  // In front of every other window and with the keyboard, once it is up:
  // a server started for a client asks with its own window hidden, and the
  // user at the desktop must see the prompt over the client's.
  QTimer::singleShot(0, &dialog, [&dialog] {
    dialog.raise();
    dialog.activateWindow();
  });
  if (dialog.exec() != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFiles();
  if (!chosen.isEmpty()) FileName = chosen.first();
  const int index = combo ? combo->currentIndex()
                          : static_cast<int>(qtFilters.indexOf(dialog.selectedNameFilter()));
  if (index >= 0 && !qtFilters.isEmpty()) FilterIndex = index + 1;
}

void CommonDialog::ShowHelp() {
  if (HelpCommand != HelpContents) return;
  const QString document = HelpDocumentFor(HelpFile, QCoreApplication::applicationFilePath());
  if (document.isEmpty()) {
    tellUser(QStringLiteral("ヘルプファイル %1 が見つかりません。").arg(HelpFile));
    return;
  }
  if (!helpViewer_) {
    // A window of its own beside the owner, not over it, gone when closed.
    helpViewer_ = new QTextBrowser(owner_);
    helpViewer_->setObjectName(QStringLiteral("helpViewer"));
    helpViewer_->setWindowFlag(Qt::Window);
    helpViewer_->setAttribute(Qt::WA_DeleteOnClose);
    // Links within the document stay here; a link to the web goes to the
    // desktop's browser, where there is one.
    helpViewer_->setOpenExternalLinks(true);
    helpViewer_->resize(720, 640);
    QTextBrowser* viewer = helpViewer_;
    connect(viewer, &QTextBrowser::sourceChanged, viewer,
            [viewer] { viewer->setWindowTitle(viewer->documentTitle()); });
  }
  // At the contents, its top, every time.
  helpViewer_->setSource(QUrl::fromLocalFile(document));
  helpViewer_->moveCursor(QTextCursor::Start);
  helpViewer_->show();
  helpViewer_->raise();
  helpViewer_->activateWindow();
}

void CommonDialog::tellUser(const QString& text) {
  // Not modal: the help command returns at once and the window stays usable.
  auto* box = new QMessageBox(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                              text, QMessageBox::Ok, owner_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

}  // namespace pelorin
