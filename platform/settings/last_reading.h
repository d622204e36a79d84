#pragma once

// The keys read from the last store text, kept with that text. Every
// creation of an object reads the store, and between two saves the store's
// bytes are the same each time; reading them again would make a scratch
// copy and parse it, about 135 µs of a creation here (the folder and file
// made and removed), for the same answer. The text is the key, compared
// byte for byte, so the memo can never answer for a store that changed,
// whatever its size or modification time say. Only a reading that can be
// trusted is kept.

#include <QByteArray>
#include <QMutex>
#include <QVariantMap>

#include <optional>

namespace pelorin::settings_file {

class LastReading {
 public:
  std::optional<QVariantMap> Find(const QByteArray& text) const {
    const QMutexLocker lock(&mutex_);
    if (!keys_ || text != text_) return std::nullopt;
    return keys_;
  }

  void Keep(const QByteArray& text, const QVariantMap& keys) {
    const QMutexLocker lock(&mutex_);
    text_ = text;
    keys_ = keys;
  }

 private:
  mutable QMutex mutex_;
  QByteArray text_;
  std::optional<QVariantMap> keys_;
};

}  // namespace pelorin::settings_file
