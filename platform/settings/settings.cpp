#include "platform/settings/settings.h"

#include "platform/core/error.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <optional>
#include <set>
#include <vector>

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

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Why `folder` cannot be made, in the system's words: the error of the first
// of its missing folders that mkdir refuses.
QString FolderReason(const QString& folder) {
  QString at;
  for (const QString& part : QDir::cleanPath(folder).split(QLatin1Char('/'))) {
    at += part.isEmpty() && at.isEmpty() ? QString() : QLatin1Char('/') + part;
    if (at.isEmpty()) continue;
    const QByteArray path = QFile::encodeName(at);
    if (::mkdir(path.constData(), 0777) == 0) continue;
    const int error = errno;
    struct stat info{};
    if (error == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return SystemReason(error);
  }
  return QStringLiteral("the system gave no reason");
}

// Why no file can be made in `folder`, in the system's words: QSettings says
// only that it failed, so a file is made and written beside it and removed.
QString CreateReason(const QString& folder) {
  const QByteArray probe =
      QFile::encodeName(folder + QStringLiteral("/.probe-%1").arg(QCoreApplication::applicationPid()));
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return SystemReason(errno);
  const char byte = 0;
  const bool written = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  ::unlink(probe.constData());
  return written ? QStringLiteral("the system gave no reason") : SystemReason(error);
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

// ---- the plain store: read and changed directly ----
//
// Nearly every store holds nothing but plain lines, "[Section]" and
// "Key=value" with a value Qt writes as it stands (a path of letters, digits,
// blanks inside, most punctuation, any non-ASCII letter). Such a store is
// read and changed here, with no scratch copy and no QSettings. Whatever else
// a store holds (quotes, escapes, commas, comments, carriage returns, escaped
// names, damage) goes through QSettings on a scratch copy, as before, so that
// Qt alone decides what such text means.

// A section or key name that Qt writes as it stands and reads as written.
bool IsPlainKey(QStringView name) {
  if (name.isEmpty() || name == u"General") return false;  // [General] means no section
  for (QChar c : name) {
    const char16_t u = c.unicode();
    const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    if (!plain) return false;
  }
  return true;
}

// A value that Qt writes as it stands (no quotes, no escapes, no "@@") and
// reads back as the same single text.
bool IsPlainValue(QStringView value) {
  if (!value.isEmpty() && (value.front() == u' ' || value.back() == u' ' || value.front() == u'@')) return false;
  for (QChar c : value) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u < 0xa0)) return false;
    if (u == u'\\' || u == u'"' || u == u';' || u == u',' || u == u'=') return false;
  }
  return value.isValidUtf16();
}

struct PlainEntry {
  QString key;
  QString value;
};
struct PlainSection {
  QString name;
  std::vector<PlainEntry> entries;
};
using PlainStore = std::vector<PlainSection>;

// The store in `contents` if every line of it is plain and no section or key
// comes twice; nullopt otherwise.
std::optional<PlainStore> ParsePlainStore(const QByteArray& contents) {
  PlainStore store;
  if (contents.isEmpty()) return store;
  if (!contents.endsWith('\n')) return std::nullopt;
  const QString text = QString::fromUtf8(contents);
  // Invalid UTF-8 does not survive the round trip; a NUL is no plain text.
  if (text.toUtf8() != contents) return std::nullopt;
  std::set<QString> sections;
  std::set<QString> keys;
  const QStringView all(text);
  for (QStringView line : all.first(all.size() - 1).split(u'\n')) {
    if (line.isEmpty()) continue;
    if (line.front() == u'[') {
      // "[Settings]"
      if (line.size() < 2 || line.back() != u']') return std::nullopt;
      const QString name = line.sliced(1, line.size() - 2).toString();
      if (!IsPlainKey(name) || !sections.insert(name).second) return std::nullopt;
      store.push_back(PlainSection{name, {}});
      keys.clear();
      continue;
    }
    // "DataBaseFileName=/data/chemical.mdb", inside a section.
    const qsizetype equals = line.indexOf(u'=');
    if (store.empty() || equals < 0) return std::nullopt;
    const QString key = line.first(equals).toString();
    const QStringView value = line.sliced(equals + 1);
    if (!IsPlainKey(key) || !IsPlainValue(value) || !keys.insert(key).second) return std::nullopt;
    store.back().entries.push_back(PlainEntry{key, value.toString()});
  }
  return store;
}

// The text QSettings writes for the same store: sections apart by a blank line.
QByteArray PlainStoreText(const PlainStore& store) {
  QString text;
  for (const PlainSection& section : store) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
    for (const PlainEntry& entry : section.entries)
      text += entry.key + QLatin1Char('=') + entry.value + QLatin1Char('\n');
  }
  return text.toUtf8();
}

// Sets `key` of `section`; false, with the store unchanged, when the section,
// key or value would not be plain.
bool SetPlainValue(PlainStore& store, const QString& section, const QString& key, const QString& value) {
  if (!IsPlainKey(section) || !IsPlainKey(key) || !IsPlainValue(value)) return false;
  auto s = std::find_if(store.begin(), store.end(), [&](const PlainSection& x) { return x.name == section; });
  if (s == store.end()) {
    store.push_back(PlainSection{section, {PlainEntry{key, value}}});
    return true;
  }
  auto e = std::find_if(s->entries.begin(), s->entries.end(), [&](const PlainEntry& x) { return x.key == key; });
  if (e == s->entries.end())
    s->entries.push_back(PlainEntry{key, value});
  else
    e->value = value;
  return true;
}

// ---- any other store: through QSettings on a scratch copy ----

std::optional<QString> ReadThroughQSettings(const QByteArray& contents, const QString& section, const QString& key) {
  const ScratchCopy copy(contents);
  if (!copy.isValid()) return std::nullopt;
  QSettings store(copy.path(), QSettings::IniFormat);
  const QVariant value = store.value(SettingKey(section, key));
  // A damaged file may still yield some keys, but none of them can be
  // trusted to be what was saved.
  if (store.status() != QSettings::NoError || !value.isValid()) return std::nullopt;
  return VariantText(value);
}

QByteArray ChangeThroughQSettings(const QString& path, const QByteArray& old, const QString& section,
                                  const QString& key, const QString& value) {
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
      Fail(path, QStringLiteral("cannot write the temporary copy: %1").arg(CreateReason(QFileInfo(copy.path()).absolutePath())));
    }
  }
  std::optional<QByteArray> contents = copy.contents();
  if (!contents) Fail(path, QStringLiteral("cannot read the temporary copy back"));
  return *std::move(contents);
}

}  // namespace

QString SettingsFilePath(const QString& application) {
  return StoreFolder() + QLatin1Char('/') + application + QStringLiteral(".ini");
}

namespace {

// The value stored under `section`/`key` of the store at `path`; nullopt when
// nothing is stored there or the store cannot be read or trusted.
std::optional<QString> StoredValue(const QString& path, const QString& section, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray contents = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;

  // Names Qt would write escaped are looked up by Qt, whatever the store.
  if (IsPlainKey(section) && IsPlainKey(key)) {
    if (const std::optional<PlainStore> store = ParsePlainStore(contents)) {
      for (const PlainSection& s : *store) {
        if (s.name != section) continue;
        for (const PlainEntry& e : s.entries)
          if (e.key == key) return e.value;
      }
      return std::nullopt;
    }
  }
  return ReadThroughQSettings(contents, section, key);
}

// Saves of several processes are read-modify-write cycles: one at a time.
// The lock is an advisory lock (flock) on one lock file beside the store,
// made once and kept, so that a save creates and syncs no file just to lock.
// The kernel drops the lock with its holder, so a killed process leaves no
// stale lock behind. Should the file be removed while we wait (a program
// using QLockFile on the same name may take it for a stale lock of its
// own), the lock is taken again on the file that is there now.
class StoreLock {
 public:
  enum Failure { NoFailure, LockFailedError, CreateError };

  explicit StoreLock(const QString& path) : path_(QFile::encodeName(path)) {}
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool tryLock(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
      if (fd_ < 0) {
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
          error_ = CreateError;
          errno_ = errno;
          return false;
        }
      }
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        if (StillInPlace()) return true;
        ::close(fd_);  // locked a file that is no longer the lock file
        fd_ = -1;
        continue;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error_ = CreateError;
        errno_ = errno;
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        error_ = LockFailedError;
        return false;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
  }

  Failure error() const { return error_; }
  // The system's error number of a CreateError.
  int systemError() const { return errno_; }

 private:
  bool StillInPlace() const {
    struct stat held {}, named {};
    return ::fstat(fd_, &held) == 0 && ::stat(path_.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
  }

  QByteArray path_;
  int fd_ = -1;
  Failure error_ = NoFailure;
  int errno_ = 0;
};

// Writes all of `data` to `fd`; false with errno set when the system refuses.
bool WriteAll(int fd, const QByteArray& data) {
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += written;
    left -= written;
  }
  return true;
}

// Replaces the file at `path` (the file a symbolic link there points to) by
// `contents`, atomically: a temporary file beside it is written, reaches the
// disk by one fdatasync, and only then is renamed over it. So whenever the
// process dies, or the power fails, the file holds either the old contents
// or the new, whole. The folder is not synced: that would only make the
// rename itself durable, and a rename lost to a power failure leaves the old
// store, whole, which the next save writes again. The file keeps its
// permissions; a new one gets the usual 0666 less the umask. Every failure
// is reported through Fail with the system's reason, and leaves no
// temporary file behind.
void ReplaceFile(const QString& path, const QByteArray& contents) {
  QString target = path;
  const QFileInfo info(path);
  if (info.isSymLink()) target = info.symLinkTarget();
  const QByteArray targetName = QFile::encodeName(target);

  struct stat old {};
  const bool exists = ::stat(targetName.constData(), &old) == 0;
  if (exists && ::access(targetName.constData(), W_OK) != 0) Fail(path, SystemReason(errno));

  QByteArray tempName;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tempName = targetName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 16)) Fail(path, SystemReason(errno));
  }
  // Closes the temporary file, and removes it unless it has become the store.
  struct Temporary {
    const QByteArray& name;
    int& fd;
    bool renamed = false;
    ~Temporary() {
      if (fd >= 0) ::close(fd);
      if (!renamed) ::unlink(name.constData());
    }
  } temporary{tempName, fd};
  // The reason is taken before the temporary file is cleaned up.
  const auto fail = [&path] { Fail(path, SystemReason(errno)); };

  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) fail();
  if (!WriteAll(fd, contents)) fail();
  if (::fdatasync(fd) != 0) fail();
  const int written = std::exchange(fd, -1);
  if (::close(written) != 0) fail();
  if (::rename(tempName.constData(), targetName.constData()) != 0) fail();
  temporary.renamed = true;
}

}  // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
  if (!IsPlainName(application)) return defaultValue;
  return StoredValue(SettingsFilePath(application), section, key).value_or(defaultValue);
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
  const QString path = SettingsFilePath(application);
  if (!IsPlainName(application)) Fail(path, QStringLiteral("the application name is no file name"));
  // A write of the value the store holds already would change nothing but
  // the file's times: a final release that stores the path its creation
  // read costs one read of the store, and no lock, write or sync.
  if (StoredValue(path, section, key) == value) return;
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    Fail(path, QStringLiteral("cannot create the folder %1: %2").arg(folder, FolderReason(folder)));

  StoreLock lock(path + QStringLiteral(".lock"));
  if (!lock.tryLock(10000)) {
    Fail(path, lock.error() == StoreLock::LockFailedError
                   ? QStringLiteral("another process keeps it locked")
                   : QStringLiteral("cannot create the lock file %1.lock: %2").arg(path, SystemReason(lock.systemError())));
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

  QByteArray contents;
  std::optional<PlainStore> store = ParsePlainStore(old);
  if (store && SetPlainValue(*store, section, key, value))
    contents = PlainStoreText(*store);
  else
    contents = ChangeThroughQSettings(path, old, section, key, value);
  // Another process may have saved the same value since the look above.
  if (current.exists() && contents == old) return;

  ReplaceFile(path, contents);
}

}  // namespace pelorin
