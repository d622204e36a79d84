#include "elements/database_location.h"

#include "platform/core/error.h"
#include "platform/data/data_control.h"
#include "platform/dialogs/common_dialog.h"
#include "platform/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace pelorin {
namespace {

const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("DataBaseFileName");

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

bool FileExists(const QString& path) {
  // A NUL would cut the name short on its way to the system.
  if (path.isEmpty() || path.contains(QChar(0))) return false;
  return QFileInfo(path).isFile();
}

QString DatabaseSettingsApplication(const QString& executablePath) {
  return QFileInfo(executablePath).completeBaseName();
}

QString DefaultDataBaseFileName(const QString& executablePath) {
  QString folder = QFileInfo(executablePath).absolutePath();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + DatabaseSettingsApplication(executablePath) + QStringLiteral(".mdb");
}

QString InstalledDataBaseFileName(const QString& executablePath) {
  return QDir::cleanPath(QFileInfo(executablePath).absolutePath() + QStringLiteral("/../share/pelorin/") +
                         DatabaseSettingsApplication(executablePath) + QStringLiteral(".mdb"));
}

QString DataBaseFileNameWhenNothingStored(const QString& executablePath) {
  const QString beside = DefaultDataBaseFileName(executablePath);
  if (FileExists(beside)) return beside;
  const QString installed = InstalledDataBaseFileName(executablePath);
  return FileExists(installed) ? installed : beside;
}

QString RememberedDataBaseFileName(const QString& executablePath) {
  // The default asks the file system twice; a creation with a stored path,
  // the usual one, need not.
  if (std::optional<QString> stored = StoredSetting(DatabaseSettingsApplication(executablePath), kSection, kKey))
    return *std::move(stored);
  return DataBaseFileNameWhenNothingStored(executablePath);
}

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

void SaveDataBaseFileName(const QString& DataBaseFileName, const QString& executablePath) {
  SaveSetting(DatabaseSettingsApplication(executablePath), kSection, kKey, DataBaseFileName);
}

QString StoredDataBaseFileName() {
  return GetSetting(DatabaseSettingsApplication(QCoreApplication::applicationFilePath()), kSection, kKey, QString());
}

void SaveDataBaseFileName(const QString& DataBaseFileName) {
  SaveDataBaseFileName(DataBaseFileName, QCoreApplication::applicationFilePath());
}

}  // namespace pelorin
