#pragma once

// chemical --weigh as a script runs it: the real executable, with no
// display and no bus, in a home of its own.

#include "elements/testing/ordinary_atoms.h"
#include "platform/data/jet4_writer.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_fixture.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelorin::fixtures {

// A home, configuration and data folder of the test's own, and an element
// table whose weights are round, so that which table was used shows.
class WeighFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    for (const char* folder : {"config", "data", "runtime"}) ASSERT_TRUE(QDir(home_.path()).mkdir(QLatin1String(folder)));
    qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toLocal8Bit());
    round_ = home_.filePath(QStringLiteral("round.mdb"));
    jet4::Table atoms = fixtures::OrdinaryAtoms();
    for (auto& row : atoms.rows) {
      const QString symbol = std::get<QString>(row[1]);
      row[2] = symbol == QLatin1String("H") ? 1.0 : symbol == QLatin1String("O") ? 16.0 : std::get<double>(row[2]);
    }
    jet4::WriteDatabase(round_, {atoms});
  }

  struct Run {
    int exitCode = -1;
    QString out;
    QString err;
  };

  // chemical --weigh `args` with `input` on stdin under `locale`; `locales`
  // is where the C library finds it (LOCPATH), when not the system's.
  Run Weigh(const QStringList& args, const QByteArray& input = {},
            const QString& locale = QStringLiteral("C.UTF-8"), const QString& locales = {}) {
    QProcess chemical;
    QProcessEnvironment env;
    if (!locales.isEmpty()) env.insert(QStringLiteral("LOCPATH"), locales);
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    // No DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or session bus: none is needed.
    chemical.setProcessEnvironment(env);
    chemical.start(kChemical, QStringList{QStringLiteral("--weigh")} + args);
    EXPECT_TRUE(chemical.waitForStarted(30000)) << "chemical did not start";
    chemical.write(input);
    chemical.closeWriteChannel();
    EXPECT_TRUE(chemical.waitForFinished(60000)) << "chemical --weigh did not end within 60 s";
    return {chemical.exitStatus() == QProcess::NormalExit ? chemical.exitCode() : -1,
            QString::fromUtf8(chemical.readAllStandardOutput()), QString::fromUtf8(chemical.readAllStandardError())};
  }

  void Remember(const QString& path) {
    SaveSetting(QStringLiteral("chemical"), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), path);
  }

  QTemporaryDir home_;
  QString round_;
};

}  // namespace pelorin::fixtures
