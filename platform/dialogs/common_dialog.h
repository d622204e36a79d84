#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QWidget;

namespace pelorin {

// The common dialog component: the open-file prompt and the start of the help
// viewer, with the members of the original control that the system uses.
class CommonDialog : public QObject {
  Q_OBJECT

 public:
  explicit CommonDialog(QWidget* owner = nullptr);

  // Open-file prompt. Filter is "label|pattern|label|pattern...", FilterIndex
  // counts from 1. ShowOpen() is modal; on accept FileName holds the chosen
  // path, on cancel it keeps what it held.
  QString Filter;
  int FilterIndex = 1;
  QString FileName;
  void ShowOpen();

  // Help: HelpCommand 3 opens HelpFile at its contents.
  int16_t HelpCommand = 0;
  QString HelpFile;
  void ShowHelp();

  // How ShowHelp hands a document to the desktop; tests put a recorder here.
  // Answers false when no viewer took it.
  std::function<bool(const QUrl&)> openUrl;

 private:
  QWidget* owner_;
};

}  // namespace pelorin
