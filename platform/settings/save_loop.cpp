// Saves one setting over and over until it is killed, so that a test can kill
// it at any moment of a save. Every value it writes has the same checkable
// shape: "<prefix>/<n>/" then n "x" then "/end", with n from 0 to 499.

#include "platform/settings/settings.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: settings_save_loop <application> <prefix>\n");
    return 2;
  }
  const QString application = QString::fromLocal8Bit(argv[1]);
  const QString prefix = QString::fromLocal8Bit(argv[2]);
  for (unsigned n = 0;; n = (n + 37) % 500) {
    const QString value = QStringLiteral("%1/%2/%3/end").arg(prefix).arg(n).arg(QString(n, u'x'));
    pelorin::SaveSetting(application, QStringLiteral("Settings"),
                         QStringLiteral("DataBaseFileName"), value);
  }
}
