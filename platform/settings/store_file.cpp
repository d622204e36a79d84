#include "platform/settings/store_file.h"

#include "platform/core/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace pelorin::settings_file {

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

StoreLock::StoreLock(const QString& path) : path_(QFile::encodeName(path)) {}

StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool StoreLock::tryLock(int timeoutMs) {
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

bool StoreLock::StillInPlace() const {
  struct stat held {}, named {};
  return ::fstat(fd_, &held) == 0 && ::stat(path_.constData(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

namespace {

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

}  // namespace

namespace {

// A temporary file of ReplaceFile for the store `base` in its folder:
// "<base>.<1 to 7 of 0-9a-z>.new", the name it makes.
bool IsTemporaryOf(const char* name, const QByteArray& base) {
  const size_t length = std::strlen(name);
  const size_t suffix = 4;  // ".new"
  if (length < size_t(base.size()) + 2 + suffix || std::memcmp(name, base.constData(), size_t(base.size())) != 0 ||
      name[base.size()] != '.' || std::strcmp(name + length - suffix, ".new") != 0)
    return false;
  const char* random = name + base.size() + 1;
  const size_t randomLength = length - size_t(base.size()) - 1 - suffix;
  if (randomLength > 7) return false;
  for (size_t i = 0; i < randomLength; ++i)
    if (!std::isdigit(static_cast<unsigned char>(random[i])) && !(random[i] >= 'a' && random[i] <= 'z')) return false;
  return true;
}

}  // namespace

// Removes the temporary files of saves of `target` whose writer died before
// its rename (a save killed mid-write): each writer holds a lock on its
// temporary file until the file has become the store or is removed, and the
// kernel drops that lock with the writer, so a file whose lock can be taken
// has no writer left. Only names ReplaceFile makes for this store are
// touched. Best effort: whatever cannot be removed stays for the next save.
void RemoveStaleTemporaries(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  const QByteArray base = target.mid(slash + 1);
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryOf(entry->d_name, base)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // Still the file of that name once its lock is ours: no writer raced us.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);  // closes dirFd
}

void ReplaceFile(const QString& path, const QByteArray& contents) {
  QString target = path;
  const QFileInfo info(path);
  if (info.isSymLink()) target = info.symLinkTarget();
  const QByteArray targetName = QFile::encodeName(target);

  struct stat old {};
  const bool exists = ::stat(targetName.constData(), &old) == 0;
  if (exists && ::access(targetName.constData(), W_OK) != 0) Fail(path, SystemReason(errno));

  RemoveStaleTemporaries(targetName);
  QByteArray tempName;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tempName = targetName + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 16)) Fail(path, SystemReason(errno));
  }
  // Removes the temporary file unless it has become the store, then closes
  // it: its lock, which tells a later save that this writer still lives,
  // lasts until the name is gone or is the store's.
  struct Temporary {
    const QByteArray& name;
    int& fd;
    bool renamed = false;
    ~Temporary() {
      if (!renamed) ::unlink(name.constData());
      if (fd >= 0) ::close(fd);
    }
  } temporary{tempName, fd};
  // The reason is taken before the temporary file is cleaned up.
  const auto fail = [&path] { Fail(path, SystemReason(errno)); };

  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) fail();
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) fail();
  if (!WriteAll(fd, contents)) fail();
  // Any error of the write is reported here, so the close after the rename
  // has none left to report.
  if (::fdatasync(fd) != 0) fail();
  if (::rename(tempName.constData(), targetName.constData()) != 0) fail();
  temporary.renamed = true;
}

}  // namespace pelorin::settings_file
