#pragma once

// What was read from the last text handed over, kept with that text, so
// that the same bytes read again give the same result without the work.
//
// Every creation of an object reads the settings store and the element
// table afresh, and between two changes their bytes are the same each
// time: parsing them again was about a third of a keystroke's cycle
// (keystroke_bench --only cycle). The whole text is
// the key, compared byte for byte (with the name of what was read from it),
// so a memo can never answer for a file that changed, whatever its size or
// modification time say. Only a reading that succeeded is kept; a failure
// is found again each time.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <optional>

namespace pelorin {

template <typename Result>
class LastReading {
 public:
  std::optional<Result> Find(const QByteArray& text, const QString& what = QString()) const {
    const QMutexLocker lock(&mutex_);
    if (!result_ || what != what_ || text != text_) return std::nullopt;
    return result_;
  }

  void Keep(const QByteArray& text, const QString& what, Result result) {
    const QMutexLocker lock(&mutex_);
    text_ = text;
    what_ = what;
    result_ = std::move(result);
  }

 private:
  mutable QMutex mutex_;
  QByteArray text_;
  QString what_;
  std::optional<Result> result_;
};

}  // namespace pelorin
