// The server's start-up and shutdown, run in this process on a private bus:
// what a user who starts chemical sees, and what the exit command and a close
// by the frame leave behind.
#include "server/server_main.h"

#include "elements/database_location.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_fixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace pelorin {
namespace {

using fixtures::kShipped;

QString Application() { return DatabaseSettingsApplication(QCoreApplication::applicationFilePath()); }

QString Stored() {
  return GetSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"));
}

// Main has run: the window is loaded, and a shown one has its focus.
bool MainHasRun() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("frmChemical"))
      return !widget->isVisible() || widget->focusWidget() != nullptr;
  return false;
}

// Runs a server with `arguments` until it ends by itself, doing `during`
// once Main has run. Answers the exit status; a run that does not end within
// two minutes fails and is ended.
int RunServer(const QStringList& arguments, std::function<void()> during) {
  ChemicalServer server(arguments);
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!MainHasRun() && waited.elapsed() < 30000) return;
    poll.stop();
    if (!MainHasRun()) ADD_FAILURE() << "Main had not loaded the window within 30 s";
    during();
  });
  poll.start(10);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [] {
    ADD_FAILURE() << "the server did not end within 120 s";
    QCoreApplication::exit(3);
  });
  deadline.start(120000);
  return server.Exec();
}

QMainWindow* ShownWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("frmChemical") && widget->isVisible())
      return qobject_cast<QMainWindow*>(widget);
  return nullptr;
}

struct Finished {
  int exitCode = -1;
  QString output;
};

// Runs another program while this process goes on serving its events (the
// program may call the server in here), up to a deadline.
Finished RunBeside(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  process.start(program, arguments);
  loop.exec();
  Finished done;
  if (process.state() != QProcess::NotRunning) {
    ADD_FAILURE() << program.toStdString() << " did not end within 30 s";
    process.kill();
    process.waitForFinished(5000);
    return done;
  }
  done.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  done.output = QString::fromUtf8(process.readAll());
  return done;
}

void ChooseExit(QMainWindow* window) { window->findChild<QAction*>(QStringLiteral("mnuFileExitItem"))->trigger(); }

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

TEST_F(ServerMainTest, AClientsReleaseLeavesTheUsersWindowAndItsText) {
  const int status = RunServer({QStringLiteral("chemical")}, [&] {
    QMainWindow* window = ShownWindow();
    ASSERT_NE(window, nullptr) << "no window shown";
    auto* text1 = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* text2 = window->findChild<QLineEdit*>(QStringLiteral("Text2"));
    text1->setText(QStringLiteral("CuSO4"));
    const QString weight = text2->text();
    const Finished client =
        RunBeside(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PELORIN_SOURCE_DIR "/docs/weigh.py"), QStringLiteral("H2O")});
    EXPECT_EQ(client.output, QStringLiteral("H2O\t18.015\n"));
    EXPECT_EQ(client.exitCode, 0);
    EXPECT_EQ(ShownWindow(), window) << "the client's release took the user's window away";
    EXPECT_EQ(text1->text(), QStringLiteral("CuSO4"));
    EXPECT_EQ(text2->text(), weight);
    text1->setText(QStringLiteral("NaCl"));
    EXPECT_TRUE(text2->text().startsWith(QStringLiteral("58.4"))) << "the window still weighs: " << text2->text().toStdString();
    ChooseExit(window);
  });
  EXPECT_EQ(status, 0);
}

// A client that holds one object while the test acts: it creates it and
// puts H2O, says "created", waits for a line, then weighs and releases.
const char kHoldingClient[] = R"(import dbus, sys
bus = dbus.SessionBus()
path = bus.get_object('Pelorin.ChemicalSubstance', '/').CreateInstance(dbus_interface='Pelorin.Automation.ClassFactory')
substance = bus.get_object('Pelorin.ChemicalSubstance', path)
properties = dbus.Interface(substance, 'org.freedesktop.DBus.Properties')
properties.Set('Pelorin._ChemicalSubstance', 'Formula', 'H2O')
print('created', flush=True)
sys.stdin.readline()
print('%.3f' % properties.Get('Pelorin._ChemicalSubstance', 'Weight'), flush=True)
dbus.Interface(substance, 'Pelorin.Automation.Object').Release()
)";

// Serves this process's events until `process` can read a line or has
// ended, up to 30 s; the line, or empty text.
QString LineOf(QProcess& process) {
  QEventLoop loop;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  if (!process.canReadLine() && process.state() != QProcess::NotRunning) loop.exec();
  return QString::fromUtf8(process.readLine()).trimmed();
}

TEST_F(ServerMainTest, TheExitCommandLeavesAClientsObjectItsTableAndTheLastReleaseEndsTheRun) {
  QProcess client;
  client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QString weight;
  bool hiddenAtExit = false;
  const int status = RunServer({QStringLiteral("chemical")}, [&] {
    QMainWindow* window = ShownWindow();
    ASSERT_NE(window, nullptr) << "no window shown";
    client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kHoldingClient)});
    ASSERT_EQ(LineOf(client), QStringLiteral("created"));
    ChooseExit(window);
    hiddenAtExit = ShownWindow() == nullptr;
    client.write("\n");
    weight = LineOf(client);
  });
  client.waitForFinished(30000);
  EXPECT_TRUE(hiddenAtExit) << "the user's window stayed in sight after the exit command";
  EXPECT_EQ(weight, QStringLiteral("18.015")) << "the client's object lost its element table";
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_EQ(status, 0) << "the run did not end with the client's last release";
  EXPECT_EQ(Stored(), kShipped);
}

TEST_F(ServerMainTest, ASecondUserStartShowsTheRunningServersWindowAndEnds) {
  // The server must not end by idleness while the other programs run.
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "600");
  bool hiddenBefore = false;
  const int status = RunServer({QStringLiteral("chemical"), QStringLiteral("--embedding")}, [&] {
    hiddenBefore = ShownWindow() == nullptr;
    // A client's release unloads the hidden window.
    const Finished client =
        RunBeside(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PELORIN_SOURCE_DIR "/docs/weigh.py"), QStringLiteral("H2O")});
    EXPECT_EQ(client.exitCode, 0) << client.output.toStdString();
    const Finished second = RunBeside(QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical"), {});
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    QMainWindow* window = ShownWindow();
    ASSERT_NE(window, nullptr) << "the running server did not show its window";
    EXPECT_FALSE(window->isMinimized());
    // Loaded again and bound: it weighs.
    window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("H2O"));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Text2"))->text(), QStringLiteral("18.015"));
    ChooseExit(window);
  });
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "1");
  EXPECT_TRUE(hiddenBefore);
  EXPECT_EQ(status, 0);
}

TEST_F(ServerMainTest, TheIdleEndKeepsAPathStoredAfterItsOwnObjectReadOne) {
  const QString newer = QStringLiteral("/stored/later.mdb");
  const int status = RunServer({QStringLiteral("chemical"), QStringLiteral("--embedding")}, [&] {
    SaveSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), newer);
  });
  EXPECT_EQ(status, 0) << "ended by itself once idle";
  EXPECT_EQ(Stored(), newer);
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  return pelorin::automation::testing::RunTests(argc, argv, {.idleSeconds = "1", .quitOnLastWindowClosed = false});
}
