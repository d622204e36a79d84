#include "platform/automation/host/registration.h"

#include "platform/core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <optional>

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

// The Exec value of a service file's [D-BUS Service] group for `identifier`,
// or nothing when the file is for another name (or unreadable).
std::optional<QString> ExecValueFor(const QString& path, const QString& identifier) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  QString name;
  std::optional<QString> exec;
  bool inGroup = false;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(u'[')) {
      inGroup = line == QLatin1String("[D-BUS Service]");
    } else if (inGroup && line.startsWith(QLatin1String("Name="))) {
      name = line.mid(5).trimmed();
    } else if (inGroup && line.startsWith(QLatin1String("Exec="))) {
      exec = line.mid(5);
    }
  }
  if (name != identifier) return std::nullopt;
  return exec.value_or(QString());
}

QStringList StandardServiceFolders() {
  QStringList folders;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(runtime)) folders << runtime + QLatin1String("/dbus-1/services");
  folders << QFileInfo(UserServiceFilePath(QStringLiteral("x.y"))).absolutePath();
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(dir)) folders << dir + QLatin1String("/dbus-1/services");
  return folders;
}

bool ProgramExists(const QString& program) {
  if (program.isEmpty()) return false;
  if (!program.contains(u'/')) return !QStandardPaths::findExecutable(program).isEmpty();
  const QFileInfo info(program);
  return info.isFile() && info.isExecutable();
}

}  // namespace

QString ExecProgram(const QString& execValue) {
  // Desktop-entry escapes first.
  QString value;
  for (qsizetype i = 0; i < execValue.size(); ++i) {
    const QChar c = execValue[i];
    if (c != u'\\' || i + 1 == execValue.size()) {
      value += c;
      continue;
    }
    const QChar next = execValue[++i];
    switch (next.unicode()) {
      case 's': value += u' '; break;
      case 'n': value += u'\n'; break;
      case 't': value += u'\t'; break;
      case 'r': value += u'\r'; break;
      case '\\': value += u'\\'; break;
      default: value += c; value += next;
    }
  }
  // Then the first word, split as a shell splits it.
  QString word;
  qsizetype i = 0;
  while (i < value.size() && value[i].isSpace()) ++i;
  for (; i < value.size() && !value[i].isSpace(); ++i) {
    const QChar c = value[i];
    if (c == u'\'') {
      while (++i < value.size() && value[i] != u'\'') word += value[i];
    } else if (c == u'"') {
      while (++i < value.size() && value[i] != u'"') {
        if (value[i] == u'\\' && i + 1 < value.size() && QStringView(u"\"\\$`").contains(value[i + 1])) ++i;
        word += value[i];
      }
    } else if (c == u'\\' && i + 1 < value.size()) {
      word += value[++i];
    } else {
      word += c;
    }
  }
  return word;
}

QString StandardServiceExecutable(const QString& identifier) {
  for (const QString& folder : StandardServiceFolders()) {
    // The file named after the identifier first, as the bus prefers it.
    QStringList files = {identifier + QLatin1String(".service")};
    files += QDir(folder).entryList({QStringLiteral("*.service")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
      if (const std::optional<QString> exec = ExecValueFor(folder + u'/' + file, identifier))
        return ExecProgram(*exec);
  }
  return QString();
}

bool StartShouldRegister(const QString& identifier, bool activatable) {
  if (!activatable) return true;
  const QString program = StandardServiceExecutable(identifier);
  return !program.isEmpty() && !ProgramExists(program);
}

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

namespace pelorin::automation {

bool RemoveServiceFile(const QString& identifier, const QString& executable) {
  const QString path = UserServiceFilePath(identifier);
  const std::optional<QString> exec = ExecValueFor(path, identifier);
  if (!exec || QFileInfo(ExecProgram(*exec)).absoluteFilePath() != QFileInfo(executable).absoluteFilePath())
    return false;
  QFile file(path);
  if (!file.remove())
    throw Error(ErrorCode::Automation,
                QStringLiteral("Cannot remove the service file %1: %2").arg(path, file.errorString()));
  return true;
}

}  // namespace pelorin::automation
