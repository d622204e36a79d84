#include "elements/database_location.h"

#include "platform/core/error.h"
#include "platform/data/data_control.h"
#include "platform/dialogs/common_dialog.h"

#include <QCoreApplication>

#include <optional>
#include <utility>

namespace pelorin {
namespace {

// The prompt's two file types, in this order, and its initial file name.
const QString kPromptFilter = QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.mdb)|*.mdb|全てのﾌｧｲﾙ(*.*)|*.*");
const QString kPromptFileName = QStringLiteral("*.mdb");

// The open prompt, set up afresh every time; its FileName whatever the user
// did: after a cancel "*.mdb", which names no file.
QString Prompt(CommonDialog& dialog) {
  dialog.Filter = kPromptFilter;
  dialog.FilterIndex = 1;
  dialog.FileName = kPromptFileName;
  dialog.ShowOpen();
  return dialog.FileName;
}

void Bind(DataControl& data, const QString& file) {
  data.DatabaseName = file;
  data.RecordSource = QStringLiteral("ATOMS");
  data.Refresh();
}

// Binds `data` to `file` while it names one; a file the engine refuses goes
// to `badFile`, when there is one, and `file` becomes the prompt's next
// answer. False once `file` names no file.
bool BindAskingAgain(QString& file, DataControl& data, CommonDialog& dialog, const TellBadFile& badFile) {
  while (FileExists(file)) {
    try {
      Bind(data, file);
      return true;
    } catch (const Error& error) {
      if (!badFile || error.code() != ErrorCode::Database) throw;
      badFile(error);
    }
    file = Prompt(dialog);
  }
  return false;
}

}  // namespace

void LocateDataBaseFile(QString& DataBaseFileName, DataControl& data, CommonDialog& dialog,
                        const std::function<void()>& unloadWindow, const QString& executablePath,
                        const TellBadFile& badFile, const TellNotAsked& notAsked) {
  DataBaseFileName = RememberedDataBaseFileName(executablePath);
  if (!FileExists(DataBaseFileName)) {
    // Unasked, the remembered path stays: it still names no file, so the
    // window is unloaded below, and the release stores it unchanged.
    if (notAsked)
      notAsked(DataBaseFileName);
    else
      // A cancel leaves "*.mdb", which names no file, so the window is
      // unloaded below and the next creation asks again.
      DataBaseFileName = Prompt(dialog);
  }
  if (!BindAskingAgain(DataBaseFileName, data, dialog, badFile) && unloadWindow) unloadWindow();
}

void LocateDataBaseFile(QString& DataBaseFileName, DataControl& data, CommonDialog& dialog,
                        const std::function<void()>& unloadWindow, const TellBadFile& badFile,
                        const TellNotAsked& notAsked) {
  LocateDataBaseFile(DataBaseFileName, data, dialog, unloadWindow, QCoreApplication::applicationFilePath(),
                     badFile, notAsked);
}

std::optional<QString> ChooseDataBaseFile(DataControl& data, CommonDialog& dialog, const TellBadFile& badFile) {
  QString file = Prompt(dialog);
  // Tried on a view of its own first, so that a bad pick and a cancel leave
  // the bound table in place; the second read of the same bytes is shared.
  DataControl trial;
  if (!BindAskingAgain(file, trial, dialog, badFile)) return std::nullopt;
  Bind(data, file);
  return file;
}

}  // namespace pelorin
