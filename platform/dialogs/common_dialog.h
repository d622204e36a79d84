#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBrowser>

#include <cstdint>
#include <vector>

class QWidget;

namespace pelorin {

// One file type of an open-file prompt: the label shown as it stands, and the
// patterns it selects ("*.mdb"; several are separated by ";" in a Filter).
struct FileType {
  QString label;
  QStringList patterns;
};

// Splits a Filter "label|pattern|label|pattern..." into its file types. A
// label with no pattern behind it (an odd last part) is left out. The pattern
// "*.*" means every file, extension or none, and becomes "*".
std::vector<FileType> ParseFilter(const QString& filter);

// Where the help document of `helpFile` lies, or empty text when there is
// none. WinHelp files have no viewer here, so the help ships as HTML with the
// help file's stem: for "Chemical.hlp" the first that exists of
//   <folder>/Chemical.html, <folder>/Chemical/index.html,
//   <exe folder>/../share/pelorin/help/Chemical.html,
//   <exe folder>/../share/pelorin/help/Chemical/index.html,
// where <folder> is the help file's own folder, relative names standing
// beside the executable (the build tree), and the share folder is the
// install layout. A help file that is already .html or .htm is taken as it
// is, when it exists.
QString HelpDocumentFor(const QString& helpFile, const QString& executablePath);

// The common dialog component: the open-file prompt and the start of the help
// viewer, with the settings the window and the locating steps give them.
class CommonDialog : public QObject {
  Q_OBJECT

 public:
  // The owner is the dialogs' parent window and this object's Qt parent.
  explicit CommonDialog(QWidget* owner = nullptr);

  // Open-file prompt. Filter is "label|pattern|label|pattern...", FilterIndex
  // counts from 1 (outside the types, the first is selected). FileName is the
  // name in the file-name box when the prompt opens, a pattern such as
  // "*.mdb" included. ShowOpen() is modal, with Qt's own file dialog,
  // raised and active once it is up; on accept FileName holds the chosen
  // path and FilterIndex the type last selected, on cancel both keep what
  // they held.
  QString Filter;
  int FilterIndex = 1;
  QString FileName;
  void ShowOpen();

  // Help: HelpCommand 3 shows the help document of HelpFile (see
  // HelpDocumentFor) at its contents in a help window of the program's own,
  // which reads the shipped HTML, so help works on any desktop, with or
  // without a browser; it returns at once, and the window is raised and
  // active, the same one again when it is still open. Other commands do
  // nothing. When there is no document, a message box says so without
  // blocking the window.
  static constexpr int16_t HelpContents = 3;
  int16_t HelpCommand = 0;
  QString HelpFile;
  void ShowHelp();

  // The help window while it is open, or nullptr.
  QTextBrowser* helpViewer() const { return helpViewer_; }

 private:
  void tellUser(const QString& text);

  QPointer<QWidget> owner_;
  QPointer<QTextBrowser> helpViewer_;
};

}  // namespace pelorin
