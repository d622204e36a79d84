// The server's start-up and shutdown, run in this process on a private bus:
// what a user who starts chemical sees, and what the exit command and a close
// by the frame leave behind.
#include "server/server_main.h"

#include "elements/database_location.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace pelorin {
namespace {

const QString kShipped = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb");

QString Application() { return DatabaseSettingsApplication(QCoreApplication::applicationFilePath()); }

QString Stored() {
  return GetSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"));
}

// Runs a server with `arguments` until it ends by itself, doing `during`
// once Main has run. Answers the exit status.
int RunServer(const QStringList& arguments, std::function<void()> during) {
  ChemicalServer server(arguments);
  QTimer::singleShot(200, during);
  return server.Exec();
}

class ServerMainTest : public testing::Test {
 protected:
  void SetUp() override {
    SaveSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), kShipped);
  }
};

TEST_F(ServerMainTest, AUserSeesTheWindowMinimizedAndTheExitCommandEndsTheRun) {
  bool shownMinimized = false;
  bool focusOnText1 = false;
  const int status = RunServer({QStringLiteral("chemical")}, [&] {
    QMainWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("frmChemical") && widget->isVisible())
        window = qobject_cast<QMainWindow*>(widget);
    ASSERT_NE(window, nullptr) << "no window shown";
    shownMinimized = window->isMinimized();
    focusOnText1 = window->focusWidget() && window->focusWidget()->objectName() == QLatin1String("Text1");
    // Something else stands in the setting now; the exit command writes back
    // the path the server's own object used.
    SaveSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"),
                QStringLiteral("/elsewhere.mdb"));
    window->findChild<QAction*>(QStringLiteral("mnuFileExitItem"))->trigger();
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(shownMinimized);
  EXPECT_TRUE(focusOnText1);
  EXPECT_EQ(Stored(), kShipped);
}

TEST_F(ServerMainTest, StartedForAClientTheWindowStaysHiddenUntilTheIdleEnd) {
  bool loadedHidden = false;
  const int status = RunServer({QStringLiteral("chemical"), QStringLiteral("--embedding")}, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("frmChemical")) loadedHidden = !widget->isVisible();
  });
  EXPECT_EQ(status, 0) << "ended by itself once idle";
  EXPECT_TRUE(loadedHidden);
  EXPECT_EQ(Stored(), kShipped);
}

TEST_F(ServerMainTest, ClosingTheWindowByItsFrameEndsARunThatServesNoClient) {
  const int status = RunServer({QStringLiteral("chemical")}, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("frmChemical") && widget->isVisible()) widget->close();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Stored(), kShipped);
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "1");
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  pelorin::automation::testing::PrivateBus bus;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
