#pragma once

// A locale of decimal commas for the C library too, for the tests that run
// the batch commands as a German user runs them.

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace pelorin::fixtures {

// de_DE.UTF-8 made in `folder` from Debian's locale sources, so that it is
// there when the system has none: run with LOCPATH `folder`.
inline void MakeGermanLocale(const QString& folder) {
  QProcess localedef;
  localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                QStringLiteral("UTF-8"), folder + QStringLiteral("/de_DE.UTF-8")});
  ASSERT_TRUE(localedef.waitForFinished(60000)) << "localedef did not end within 60 s";
  ASSERT_EQ(localedef.exitCode(), 0) << localedef.readAllStandardError().toStdString();
}

}  // namespace pelorin::fixtures
