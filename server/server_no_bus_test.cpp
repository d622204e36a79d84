// chemical with no session bus to reach: a user's start is the whole
// calculator, and says once that it serves no clients; a start for a client
// says why it cannot serve and ends.
#include "server/server_main.h"

#include "platform/automation/host/server_host.h"
#include "server/chemical_substance.h"

#include "elements/database_location.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace pelorin {
namespace {

using fixtures::kShipped;

class ServerNoBusTest : public testing::Test {
 protected:
  void SetUp() override {
    SaveSetting(DatabaseSettingsApplication(QCoreApplication::applicationFilePath()), QStringLiteral("Settings"),
                QStringLiteral("DataBaseFileName"), kShipped);
  }
};

TEST_F(ServerNoBusTest, AUsersStartIsTheWholeCalculatorAndSaysOnceItServesNoClients) {
  QString weight;
  testing::internal::CaptureStderr();
  ChemicalServer server({QStringLiteral("chemical")});
  QTimer::singleShot(0, [&] {
    QMainWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("frmChemical") && widget->isVisible())
        window = qobject_cast<QMainWindow*>(widget);
    if (window) {
      window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("H2O"));
      weight = window->findChild<QLineEdit*>(QStringLiteral("Text2"))->text();
      window->findChild<QAction*>(QStringLiteral("mnuFileExitItem"))->trigger();
    } else {
      ADD_FAILURE() << "no window shown";
      QCoreApplication::exit(2);
    }
  });
  const int status = server.Exec();
  const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(weight, QStringLiteral("18.015"));
  EXPECT_EQ(err.count(QStringLiteral("serving no clients")), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("Cannot connect to the session bus"))) << err.toStdString();
}

// Through the connection begun early, as the program begins it: where it
// reaches no bus, the start says the same as one that connects only now.
TEST_F(ServerNoBusTest, AStartForAClientSaysWhyOnStderrAndFails) {
  automation::ServerHost::ConnectEarly(ChemicalSubstanceClass().programmaticIdentifier);
  testing::internal::CaptureStderr();
  ChemicalServer server({QStringLiteral("chemical"), QStringLiteral("--embedding")});
  const int status = server.Exec();
  const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(err.contains(QStringLiteral(": Pelorin.Automation.Error.Automation: Cannot connect to the session bus")))
      << err.toStdString();
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(widget->isVisible()) << "a window or box was shown: " << widget->objectName().toStdString();
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  using pelorin::automation::testing::TestRun;
  return pelorin::automation::testing::RunTests(argc, argv,
                                                {.bus = TestRun::Bus::None, .quitOnLastWindowClosed = false});
}
