#pragma once

// The program chemical run as a script runs it: the real executable of the
// build tree, with no display and no bus, in a home of the test's own.

#include "server/testing/chemical_fixture.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace pelorin::fixtures {

struct ChemicalRun {
  int exitCode = -1;  // -1 where it did not end normally
  QString out;
  QString err;
};

// Runs chemical with `args` and `input` on standard input, its HOME and XDG
// folders under `home` (which holds "config", "data" and "runtime"), under
// `locale`, which the C library finds in `locales` (LOCPATH) when given.
inline ChemicalRun RunChemical(const QString& home, const QStringList& args, const QByteArray& input = {},
                               const QString& locale = QStringLiteral("C.UTF-8"), const QString& locales = {}) {
  QProcess chemical;
  QProcessEnvironment env;
  if (!locales.isEmpty()) env.insert(QStringLiteral("LOCPATH"), locales);
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
  env.insert(QStringLiteral("LC_ALL"), locale);
  env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
  // No DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or session bus: none is needed.
  chemical.setProcessEnvironment(env);
  chemical.start(kChemical, args);
  EXPECT_TRUE(chemical.waitForStarted(30000)) << "chemical did not start";
  chemical.write(input);
  chemical.closeWriteChannel();
  EXPECT_TRUE(chemical.waitForFinished(60000))
      << "chemical " << args.value(0).toStdString() << " did not end within 60 s";
  return {chemical.exitStatus() == QProcess::NormalExit ? chemical.exitCode() : -1,
          QString::fromUtf8(chemical.readAllStandardOutput()), QString::fromUtf8(chemical.readAllStandardError())};
}

}  // namespace pelorin::fixtures
