#include "elements/database_path.h"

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
