#pragma once

// The file handling of the settings store: the lock that makes saves take
// turns, the atomic replacement of the file, and failures in the system's
// words. Internal to the settings library.

#include <QByteArray>
#include <QString>

namespace pelorin::settings_file {

QString SystemReason(int error);
// Why `folder` cannot be made, in the system's words.
QString FolderReason(const QString& folder);
// Why no file can be made in `folder`, in the system's words.
QString CreateReason(const QString& folder);
// Raises the Settings error of a save to `file` that failed for `reason`.
[[noreturn]] void Fail(const QString& file, const QString& reason);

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

  explicit StoreLock(const QString& path);
  ~StoreLock();  // closing the file drops the lock
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Takes the lock, waiting up to `timeoutMs`; false with error() set when
  // it cannot.
  bool tryLock(int timeoutMs);

  Failure error() const { return error_; }
  // The system's error number of a CreateError.
  int systemError() const { return errno_; }

 private:
  bool StillInPlace() const;

  QByteArray path_;
  int fd_ = -1;
  Failure error_ = NoFailure;
  int errno_ = 0;
};

// Replaces the file at `path` (the file a symbolic link there points to) by
// `contents`, atomically: a temporary file beside it is written, reaches the
// disk by one fdatasync, and only then is renamed over it. So whenever the
// process dies, or the power fails, the file holds either the old contents
// or the new, whole. The folder is not synced: that would only make the
// rename itself durable, and a rename lost to a power failure leaves the old
// store, whole, which the next save writes again. The file keeps its
// permissions; a new one gets the usual 0666 less the umask. Every failure
// is reported through Fail with the system's reason, and leaves no
// temporary file behind. Called with the store's lock held, it first
// removes what saves killed before their rename left: the temporary files
// of this store whose writer is gone, and nothing else.
void ReplaceFile(const QString& path, const QByteArray& contents);

}  // namespace pelorin::settings_file
