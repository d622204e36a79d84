#pragma once

// chemical --weigh as a script runs it: the real executable, with no
// display and no bus, in a home of its own.

#include "elements/testing/ordinary_atoms.h"
#include "platform/data/jet4_writer.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_run.h"

#include <QDir>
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

  using Run = ChemicalRun;

  // chemical --weigh `args` with `input` on stdin under `locale`; `locales`
  // is where the C library finds it (LOCPATH), when not the system's.
  Run Weigh(const QStringList& args, const QByteArray& input = {},
            const QString& locale = QStringLiteral("C.UTF-8"), const QString& locales = {}) {
    return RunChemical(home_.path(), QStringList{QStringLiteral("--weigh")} + args, input, locale, locales);
  }

  void Remember(const QString& path) {
    SaveSetting(QStringLiteral("chemical"), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), path);
  }

  QTemporaryDir home_;
  QString round_;
};

}  // namespace pelorin::fixtures
