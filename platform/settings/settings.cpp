#include "platform/settings/settings.h"

#include "platform/core/error.h"
#include "platform/core/last_reading.h"

#include "platform/settings/store_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>
#include <utility>

namespace pelorin {
namespace {

using namespace settings_file;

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

// A key as QSettings names it in allKeys() and value(): no slash at either
// end and none twice in a row, so that "/Top" (no section) is "Top".
QString NormalizedKey(const QString& key) {
  QString normal;
  normal.reserve(key.size());
  for (const QChar c : key)
    if (c != u'/' || (!normal.isEmpty() && !normal.endsWith(u'/'))) normal += c;
  if (normal.endsWith(u'/')) normal.chop(1);
  return normal;
}

// ---- the one reading and writing of a store's text ----
//
// What the text of a store means is decided by QSettings alone, for every
// store: its INI format is what other tools and the user edit (quotes,
// escapes, "%U" names, comments, lists, other sections), so every reading and
// every change of a store goes through it, and two readings of one file can
// never disagree. QSettings is only ever pointed at a private copy of the
// store, never at the store itself. Two reasons: its in-process cache of a
// file trusts size and modification time, so a value saved a moment before
// with the same length could be read back stale; and a save through it
// reports no reason when it fails. The copy gives us Qt's INI format while
// we do the file handling.
class ScratchCopy {
 public:
  explicit ScratchCopy(const QByteArray& contents) : dir_(Folder() + QStringLiteral("/pelorin-settings-XXXXXX")) {
    if (!dir_.isValid()) {
      error_ = dir_.errorString();
      return;
    }
    path_ = dir_.filePath(QStringLiteral("store.ini"));
    // A write cut short (a full disk, a file size limit) shows at the flush;
    // a copy that lost its end must not pass for the store.
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.flush()) {
      error_ = file.errorString();
      path_.clear();
    }
  }

  bool isValid() const { return !path_.isEmpty(); }
  const QString& errorString() const { return error_; }
  const QString& path() const { return path_; }

  std::optional<QByteArray> contents() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  }

 private:
  // A folder in memory where there is one: every save, and every reading of
  // a store text not read just before, makes a copy, and a folder and file
  // made and removed on a disk cost about ten times as much as in memory.
  // The user's runtime folder is private to the user; /dev/shm is shared,
  // and the copy's folder is made 0700.
  static QString Folder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isWritable()) return runtime;
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) return QStringLiteral("/dev/shm");
    return QDir::tempPath();
  }

  QTemporaryDir dir_;
  QString path_;
  QString error_;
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

// Every key of the store whose text is `contents`, with its value, as
// QSettings reads them; nullopt when the text cannot be trusted (QSettings
// finds it damaged) or no copy can be made to read it.
std::optional<QVariantMap> KeysInText(const QByteArray& contents) {
  // Nothing is stored in an empty store; no copy is needed to know it.
  if (contents.isEmpty()) return QVariantMap();
  static LastReading<QVariantMap> last;
  if (std::optional<QVariantMap> known = last.Find(contents)) return known;
  const ScratchCopy copy(contents);
  if (!copy.isValid()) return std::nullopt;
  QSettings store(copy.path(), QSettings::IniFormat);
  QVariantMap keys;
  for (const QString& name : store.allKeys()) keys.insert(name, store.value(name));
  // A damaged file may still yield some keys, but none of them can be
  // trusted to be what was saved.
  if (store.status() != QSettings::NoError) return std::nullopt;
  last.Keep(contents, QString(), keys);
  return keys;
}

// The value under `section`/`key` of the store whose text is `contents`;
// nullopt when nothing is stored there or the text cannot be trusted.
std::optional<QString> ValueInText(const QByteArray& contents, const QString& section, const QString& key) {
  const std::optional<QVariantMap> keys = KeysInText(contents);
  if (!keys) return std::nullopt;
  const auto found = keys->constFind(NormalizedKey(SettingKey(section, key)));
  if (found == keys->cend() || !found->isValid()) return std::nullopt;
  return VariantText(*found);
}

// The text of the store `old` rewritten whole by QSettings with
// `section`/`key` set to `value`: every key it can read is kept, comments
// and the order of keys are not. A failure is reported through Fail for the
// store at `path`.
QByteArray RewrittenWithValue(const QString& path, const QByteArray& old, const QString& section, const QString& key,
                              const QString& value) {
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

// `old` with `section`/`key` set to `value` by a change of one line: the line
// of the key replaced, or one added at the end of its section, or the
// section added at the end of the file; every other line (comments, the
// order of keys) stays as it was. The two lines are QSettings' own writing of
// the section header and the key, so the escaping is Qt's. Nullopt when no
// such line can be placed: no header or key line found as QSettings writes
// it, or a line that looks like the key's several times.
std::optional<QByteArray> EditedText(const QByteArray& old, const QByteArray& header, const QByteArray& keyLine) {
  const QByteArray keyName = keyLine.left(keyLine.indexOf('=')).trimmed();
  QList<QByteArray> lines = old.split('\n');
  if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();  // the final line feed
  qsizetype section = -1;  // the line of the header
  qsizetype end = -1;      // after the last non-blank line of the section
  qsizetype found = -1;    // the line of the key
  bool inside = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.startsWith('[')) {
      inside = line == header;
      if (!inside) continue;
      if (section >= 0) return std::nullopt;  // the section twice
      section = i;
      end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!line.isEmpty()) end = i + 1;
    const qsizetype equals = line.indexOf('=');
    if (equals > 0 && line.left(equals).trimmed() == keyName) {
      if (found >= 0) return std::nullopt;  // the key twice
      found = i;
    }
  }
  if (found >= 0) {
    lines[found] = keyLine;
  } else if (section >= 0) {
    lines.insert(end, keyLine);
  } else {
    if (!lines.isEmpty()) lines.append(QByteArray());  // sections apart by a blank line, as QSettings writes them
    lines.append(header);
    lines.append(keyLine);
  }
  return lines.join('\n') + '\n';
}

// QSettings' own writing of `section`/`key` set to `value`, alone in a
// store: the header line, the key line, and the key's name as QSettings
// reads it back. Nullopt when no copy can be made or the writing is not two
// such lines.
struct KeyLines {
  QByteArray header;
  QByteArray key;
  QString name;
};
std::optional<KeyLines> QSettingsKeyLines(const QString& section, const QString& key, const QString& value) {
  ScratchCopy copy{QByteArray()};
  if (!copy.isValid()) return std::nullopt;
  {
    QSettings store(copy.path(), QSettings::IniFormat);
    store.setValue(SettingKey(section, key), value);
    store.sync();
    if (store.status() != QSettings::NoError) return std::nullopt;
  }
  const std::optional<QByteArray> contents = copy.contents();
  if (!contents) return std::nullopt;
  const QList<QByteArray> lines = contents->split('\n');
  if (lines.size() != 3 || !lines[0].startsWith('[') || !lines[1].contains('=') || !lines[2].isEmpty())
    return std::nullopt;
  const std::optional<QVariantMap> keys = KeysInText(*contents);
  if (!keys || keys->size() != 1) return std::nullopt;
  return KeyLines{lines[0], lines[1], keys->firstKey()};
}

// The text of the store `old` with `section`/`key` set to `value` and every
// other key kept. A store QSettings reads whole is changed by one line, so
// that comments and the order of keys stay; the change is kept only when
// QSettings reads the result as the old keys with the one value set.
// Anything else (a damaged store, a line that cannot be placed) is rewritten
// by QSettings. A failure is reported through Fail for the store at `path`.
QByteArray TextWithValue(const QString& path, const QByteArray& old, const QString& section, const QString& key,
                         const QString& value) {
  if (const std::optional<QVariantMap> before = KeysInText(old)) {
    if (const std::optional<KeyLines> lines = QSettingsKeyLines(section, key, value)) {
      if (std::optional<QByteArray> edited = EditedText(old, lines->header, lines->key)) {
        QVariantMap expected = *before;
        expected.insert(lines->name, value);
        if (KeysInText(*edited) == expected) return *std::move(edited);
      }
    }
  }
  return RewrittenWithValue(path, old, section, key, value);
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

  return ValueInText(contents, section, key);
}

}  // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
  return StoredSetting(application, section, key).value_or(defaultValue);
}

std::optional<QString> StoredSetting(const QString& application, const QString& section, const QString& key) {
  if (!IsPlainName(application)) return std::nullopt;
  return StoredValue(SettingsFilePath(application), section, key);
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

  const QByteArray contents = TextWithValue(path, old, section, key, value);
  // Another process may have saved the same value since the look above.
  if (current.exists() && contents == old) return;

  ReplaceFile(path, contents);
}

}  // namespace pelorin
