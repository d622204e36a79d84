#include "platform/automation/registration.h"

#include "platform/core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace pelorin::automation {

namespace {

// A well-known bus name: two or more elements of [A-Za-z0-9_-], none empty
// or starting with a digit, at most 255 characters.
bool IsWellKnownBusName(const QString& name) {
  if (name.isEmpty() || name.size() > 255) return false;
  const QStringList elements = name.split(QLatin1Char('.'));
  if (elements.size() < 2) return false;
  for (const QString& element : elements) {
    if (element.isEmpty() || element.front().isDigit()) return false;
    for (QChar c : element) {
      const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                      (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
      if (!ok) return false;
    }
  }
  return true;
}

}  // namespace

QString ExecArgument(const QString& argument) {
  // The bus reads the value twice. First as a desktop-entry value, where a
  // backslash starts an escape and must itself be written as two; then it
  // splits the result like a shell, so single quotes keep blanks, "$" and
  // backslashes literal, and a quote inside is written '\''.
  QString quoted = argument;
  quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
  quoted = u'\'' + quoted + u'\'';
  quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  return quoted;
}

QString ServiceFileText(const QString& identifier, const QString& executable) {
  if (!IsWellKnownBusName(identifier))
    throw Error(ErrorCode::Automation,
                QStringLiteral("'%1' is not a valid bus name for a programmatic identifier").arg(identifier));
  if (executable.isEmpty() || executable.contains(u'\n') || executable.contains(u'\r') ||
      executable.contains(QChar(0)))
    throw Error(ErrorCode::Automation,
                QStringLiteral("Cannot register executable path '%1': it is empty or holds a line break")
                    .arg(executable));
  return QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 %3\n")
      .arg(identifier, ExecArgument(executable), QLatin1String(kEmbeddingMarker));
}

QString UserServiceFilePath(const QString& identifier) {
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
    dataHome = QDir::homePath() + QLatin1String("/.local/share");
  return dataHome + QLatin1String("/dbus-1/services/") + identifier + QLatin1String(".service");
}

bool EnsureServiceFile(const QString& identifier, const QString& executable) {
  const QByteArray wanted = ServiceFileText(identifier, executable).toUtf8();
  const QString path = UserServiceFilePath(identifier);
  {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == wanted) return false;
  }
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    throw Error(ErrorCode::Automation, QStringLiteral("Cannot create the folder %1").arg(folder));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(wanted) != wanted.size() || !file.commit())
    throw Error(ErrorCode::Automation,
                QStringLiteral("Cannot write the service file %1: %2").arg(path, file.errorString()));
  return true;
}

}  // namespace pelorin::automation
