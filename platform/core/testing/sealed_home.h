#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace pelorin::fixtures {

// A home of the test program's own: while it lives, HOME and the XDG
// folders (configuration, data, cache, runtime) point into one temporary
// folder, so that nothing the program or a library it uses reads or writes
// there (settings, font caches) is the user's. The environment is restored
// and the folder removed at the end.
class SealedHome {
 public:
  SealedHome() {
    const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, folder] : folders) {
      const QString path = dir_.filePath(QLatin1String(folder));
      QDir().mkpath(path);
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      saved_.emplace_back(variable, qEnvironmentVariableIsSet(variable)
                                        ? std::optional<QByteArray>(qgetenv(variable))
                                        : std::nullopt);
      qputenv(variable, path.toLocal8Bit());
    }
  }
  ~SealedHome() {
    for (const auto& [variable, value] : saved_) {
      if (value) qputenv(variable.constData(), *value);
      else qunsetenv(variable.constData());
    }
  }
  SealedHome(const SealedHome&) = delete;
  SealedHome& operator=(const SealedHome&) = delete;

  QString Path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace pelorin::fixtures
