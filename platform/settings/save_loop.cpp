// Saves one setting over and over until it is killed, so that a test can kill
// it at any moment of a save. Every value it writes has the same checkable
// shape: "<prefix>/<n>/" then n "x" then "/end", with n from 0 to 499. A
// third argument puts that many "y" before "/end", so that each save takes
// long enough to be caught in the middle.

#include "platform/settings/settings.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: settings_save_loop <application> <prefix> [<padding>]\n");
    return 2;
  }
  const QString application = QString::fromLocal8Bit(argv[1]);
  const QString prefix = QString::fromLocal8Bit(argv[2]);
  const QString padding(argc == 4 ? std::atoi(argv[3]) : 0, u'y');
  for (unsigned n = 0;; n = (n + 37) % 500) {
    const QString value = QStringLiteral("%1/%2/%3%4/end").arg(prefix).arg(n).arg(QString(n, u'x'), padding);
    pelorin::SaveSetting(application, QStringLiteral("Settings"),
                         QStringLiteral("DataBaseFileName"), value);
  }
}
