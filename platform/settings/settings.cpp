#include "platform/settings/settings.h"

#include "platform/core/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace pelorin {
namespace {

QString ConfigHome() {
  // Read afresh at every call: the XDG rules ignore a relative value, and so
  // do we, falling back to ~/.config.
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::homePath() + QStringLiteral("/.config");
}

QString StoreFolder() { return ConfigHome() + QStringLiteral("/Pelorin"); }

// The application name becomes a file name, so it must be one.
bool IsPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString SettingKey(const QString& section, const QString& key) {
  return section + QLatin1Char('/') + key;
}

[[noreturn]] void Fail(const QString& file, const QString& reason) {
  throw Error(ErrorCode::Settings,
              QStringLiteral("Cannot save the setting to %1: %2").arg(file, reason));
}

// QSettings is only ever pointed at a private copy of the store, never at the
// store itself. Two reasons: its in-process cache of a file trusts size and
// modification time, so a value saved a moment before with the same length
// could be read back stale; and a save through it reports no reason when it
// fails. The copy gives us Qt's INI escaping while we do the file handling.
class ScratchCopy {
 public:
  explicit ScratchCopy(const QByteArray& contents) {
    if (!dir_.isValid()) return;
    path_ = dir_.filePath(QStringLiteral("store.ini"));
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
      path_.clear();
    }
  }

  bool isValid() const { return !path_.isEmpty(); }
  QString errorString() const { return dir_.errorString(); }
  const QString& path() const { return path_; }

  std::optional<QByteArray> contents() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  }

 private:
  QTemporaryDir dir_;
  QString path_;
};

QString VariantText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    // An unquoted value with commas, written by hand, reads as a list.
    case QMetaType::QStringList: return value.toStringList().join(QLatin1Char(','));
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.canConvert<QString>() ? value.toString() : QString();
  }
}

// Makes the rename of a file into `folder` durable.
void SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The new file is already in place; a folder whose sync fails still holds
  // it, so there is nothing to undo and nothing the caller could do.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

QString SettingsFilePath(const QString& application) {
  return StoreFolder() + QLatin1Char('/') + application + QStringLiteral(".ini");
}

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
  if (!IsPlainName(application)) return defaultValue;
  QFile file(SettingsFilePath(application));
  if (!file.open(QIODevice::ReadOnly)) return defaultValue;
  const QByteArray contents = file.readAll();
  if (file.error() != QFileDevice::NoError) return defaultValue;

  const ScratchCopy copy(contents);
  if (!copy.isValid()) return defaultValue;
  QSettings store(copy.path(), QSettings::IniFormat);
  const QVariant value = store.value(SettingKey(section, key));
  // A damaged file may still yield some keys, but none of them can be
  // trusted to be what was saved.
  if (store.status() != QSettings::NoError || !value.isValid()) return defaultValue;
  return VariantText(value);
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
  const QString path = SettingsFilePath(application);
  if (!IsPlainName(application)) Fail(path, QStringLiteral("the application name is no file name"));
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) Fail(path, QStringLiteral("cannot create the folder %1").arg(folder));

  // Saves of several processes are read-modify-write cycles: one at a time.
  // The lock file is the one QSettings itself would use for this file, and a
  // lock left by a killed process is taken over once its owner is gone.
  QLockFile lock(path + QStringLiteral(".lock"));
  if (!lock.tryLock(10000)) {
    Fail(path, lock.error() == QLockFile::LockFailedError
                   ? QStringLiteral("another process keeps it locked")
                   : QStringLiteral("cannot create the lock file %1.lock").arg(path));
  }

  // Keep every other key: start from what the store holds now. A file we may
  // not read is not overwritten, since its keys would be lost unseen.
  QByteArray old;
  QFile current(path);
  if (current.exists()) {
    if (!current.open(QIODevice::ReadOnly)) Fail(path, current.errorString());
    old = current.readAll();
    if (current.error() != QFileDevice::NoError) Fail(path, current.errorString());
    current.close();
  }

  ScratchCopy copy(old);
  if (!copy.isValid()) {
    Fail(path, QStringLiteral("cannot make a temporary copy: %1").arg(copy.errorString()));
  }
  {
    // Of a damaged store, QSettings keeps the keys it can still read.
    QSettings store(copy.path(), QSettings::IniFormat);
    store.setValue(SettingKey(section, key), value);
    store.sync();
    if (store.status() == QSettings::AccessError) {
      Fail(path, QStringLiteral("cannot write the temporary copy"));
    }
  }
  const std::optional<QByteArray> contents = copy.contents();
  if (!contents) Fail(path, QStringLiteral("cannot read the temporary copy back"));

  // The new store goes to a temporary file beside the old one, reaches the
  // disk, and only then replaces the old one by rename: whenever the process
  // dies, the store holds either the old contents or the new, whole.
  QSaveFile out(path);
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly)) Fail(path, out.errorString());
  if (out.write(*contents) != contents->size() || !out.flush()) {
    const QString reason = out.errorString();
    out.cancelWriting();
    Fail(path, reason);
  }
  if (::fsync(out.handle()) != 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    out.cancelWriting();
    Fail(path, reason);
  }
  if (!out.commit()) Fail(path, out.errorString());
  SyncFolder(folder);
}

}  // namespace pelorin
