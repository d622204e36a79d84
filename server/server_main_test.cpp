// The server's start-up and shutdown, run in this process on a private bus:
// what a user who starts chemical sees, and what the exit command and a close
// by the frame leave behind.
#include "server/server_main.h"

#include "elements/database_location.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/data/jet4_writer.h"
#include "platform/dialogs/testing/dialog_user.h"
#include "platform/forms/twips.h"
#include "platform/settings/settings.h"
#include "server/testing/chemical_fixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace pelorin {
namespace {

using fixtures::kChemical;
using fixtures::kShipped;

QString Application() { return DatabaseSettingsApplication(QCoreApplication::applicationFilePath()); }

QString Stored() {
  return GetSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"));
}

// Main has run: no box or prompt of its own is up, and the window is shown
// with its focus, or for a client loaded and hidden.
bool MainHasRun(bool forClient) {
  if (QApplication::activeModalWidget()) return false;
  // A prompt's own event loop serves events until it returns, even after it
  // has closed, and Main goes on only then: while the prompt lives.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(widget)) return false;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("frmChemical") &&
        (forClient ? !widget->isVisible() : widget->isVisible() && widget->focusWidget() != nullptr))
      return true;
  return false;
}

// Runs a server with `arguments` until it ends by itself, doing `during`
// once Main has run. Answers the exit status; a run that does not end within
// two minutes fails and is ended.
int RunServer(const QStringList& arguments, std::function<void()> during) {
  ChemicalServer server(arguments);
  const bool forClient = arguments.contains(QStringLiteral("--embedding"));
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!MainHasRun(forClient) && waited.elapsed() < 30000) return;
    poll.stop();
    if (!MainHasRun(forClient)) ADD_FAILURE() << "Main had not loaded the window within 30 s";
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

QString WeightOf(QMainWindow* window, const QString& formula) {
  auto* text1 = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
  text1->clear();  // so that the formula is a change
  text1->setText(formula);
  return window->findChild<QLineEdit*>(QStringLiteral("Text2"))->text();
}

using dialogs::testing::DialogUser;

// A box as the user read it: the sentence, and the detail under it.
struct BoxSeen {
  QString text;
  QString detail;
  bool plain = false;  // both read as plain text: a path may hold "<"
};

// Reads the message box that came and clicks its OK.
DialogUser::Answer ReadTheBox(QList<BoxSeen>& seen) {
  return [&seen](QDialog* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box) {
      dialog->reject();
      return QStringLiteral("expected a message box, and rejected %1").arg(dialog->metaObject()->className());
    }
    auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    seen << BoxSeen{box->text(), box->informativeText(),
                    box->textFormat() == Qt::PlainText && detail && detail->textFormat() == Qt::PlainText};
    return dialogs::testing::ClickButton(QDialogButtonBox::Ok, QStringLiteral("OK"))(dialog);
  };
}

// Files beside the test's own: one that is no Access file, and an element
// table whose hydrogen weighs 2, so that its weights tell it apart.
class Tables {
 public:
  Tables() {
    QFile bad(Bad());
    EXPECT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write(QByteArray("no database\n").repeated(300)) > 0);
    jet4::WriteDatabase(Other(), {jet4::Table{QStringLiteral("ATOMS"),
                                              {{QStringLiteral("ID"), jet4::ColumnType::Long},
                                               {QStringLiteral("SYMBOL"), jet4::ColumnType::Text, 3},
                                               {QStringLiteral("WEIGHT"), jet4::ColumnType::Double}},
                                              {{int32_t{1}, QStringLiteral("H"), 2.0},
                                               {int32_t{8}, QStringLiteral("O"), 16.0}}}});
  }
  QString Bad() const { return dir_.filePath(QStringLiteral("no database.mdb")); }
  QString Other() const { return dir_.filePath(QStringLiteral("other.mdb")); }

 private:
  QTemporaryDir dir_;
};

// The box for a file that is no element table: Japanese, with the engine's
// message, which names the file, as its detail.
void ExpectToldOf(const QList<BoxSeen>& seen, const QString& file) {
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].text, QStringLiteral("このファイルは元素表として開けませんでした。表 ATOMS のある Access の"
                                         "データベースファイルを選んでください。"));
  EXPECT_TRUE(seen[0].detail.contains(file)) << seen[0].detail.toStdString();
  EXPECT_TRUE(seen[0].plain);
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
// ended, up to 30 s; the line, or empty text. A wake-up of the loop need not
// bring a whole line (a signal of output read earlier, a line in two
// pieces), so the loop runs again until one is there.
QString LineOf(QProcess& process) {
  QElapsedTimer waited;
  waited.start();
  while (!process.canReadLine() && process.state() != QProcess::NotRunning && waited.elapsed() < 30000) {
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
  }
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
    const Finished second = RunBeside(kChemical, {});
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    QMainWindow* window = ShownWindow();
    ASSERT_NE(window, nullptr) << "the running server did not show its window";
    EXPECT_FALSE(window->isMinimized());
    // Its controls, made only now for the user, stand at their places.
    const qreal dpi = forms::LogicalDpi(window);
    EXPECT_EQ(window->centralWidget()->size(),
              QSize(forms::TwipsToPixels(6780, dpi), forms::TwipsToPixels(4125, dpi)));
    const auto* label1 = window->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), QStringLiteral("Chemical Formula:"));
    EXPECT_EQ(label1->geometry(), forms::TwipsToPixels(QRect(240, 360, 1815, 255), dpi));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Text2"))->geometry(),
              forms::TwipsToPixels(QRect(2040, 840, 1815, 375), dpi));
    // Loaded again and bound: it weighs.
    window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("H2O"));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Text2"))->text(), QStringLiteral("18.015"));
    ChooseExit(window);
  });
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "1");
  EXPECT_TRUE(hiddenBefore);
  EXPECT_EQ(status, 0);
}

// A user's start over a stored file that is no element table: the engine's
// error in a box, then the prompt again, instead of the end of the run.
TEST_F(ServerMainTest, AStoredFileThatIsNoElementTableIsToldOfAndAskedForAgain) {
  const Tables tables;
  for (const bool pick : {true, false}) {
    SaveSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), tables.Bad());
    QList<BoxSeen> seen;
    DialogUser user(QStringLiteral("the box, then the prompt"), QDialog::staticMetaObject,
                    dialogs::testing::InTurn({ReadTheBox(seen), pick ? dialogs::testing::TypeFileName(tables.Other())
                                                                     : dialogs::testing::ClickCancel()}),
                    2);
    QString weight = QStringLiteral("<not weighed>");
    const int status = RunServer({QStringLiteral("chemical")}, [&] {
      QMainWindow* window = ShownWindow();
      ASSERT_NE(window, nullptr) << "no window shown";
      weight = WeightOf(window, QStringLiteral("H2O"));
      ChooseExit(window);
    });
    EXPECT_TRUE(user.Done()) << user.Problem().toStdString();
    ExpectToldOf(seen, tables.Bad());
    EXPECT_EQ(status, 0);
    // A cancel leaves the window unbound, and "*.mdb" stored: the next start asks.
    EXPECT_EQ(weight, pick ? QStringLiteral("20") : QString()) << "pick " << pick;
    EXPECT_EQ(Stored(), pick ? tables.Other() : QStringLiteral("*.mdb"));
  }
}

// The file menu's entry asks with the same prompt; a pick that is an element
// table is bound and stored at once, a bad one is told of and asked again,
// and a cancel leaves the bound table.
TEST_F(ServerMainTest, TheOpenEntryBindsAndStoresThePickAtOnce) {
  const Tables tables;
  const int status = RunServer({QStringLiteral("chemical")}, [&] {
    QMainWindow* window = ShownWindow();
    ASSERT_NE(window, nullptr) << "no window shown";
    auto* open = window->findChild<QAction*>(QStringLiteral("mnuFileOpenItem"));
    ASSERT_NE(open, nullptr);
    {
      QList<BoxSeen> seen;
      DialogUser user(QStringLiteral("the prompt, the box, the prompt"), QDialog::staticMetaObject,
                      dialogs::testing::InTurn({dialogs::testing::TypeFileName(tables.Bad()), ReadTheBox(seen),
                                                dialogs::testing::ClickCancel()}),
                      3);
      open->trigger();
      EXPECT_TRUE(user.Done()) << user.Problem().toStdString();
      ExpectToldOf(seen, tables.Bad());
      EXPECT_EQ(WeightOf(window, QStringLiteral("H2O")), QStringLiteral("18.015")) << "the bound table went";
      EXPECT_EQ(Stored(), kShipped);
    }
    DialogUser user(QStringLiteral("the prompt"), QFileDialog::staticMetaObject,
                    dialogs::testing::TypeFileName(tables.Other()));
    open->trigger();
    EXPECT_TRUE(user.Done()) << user.Problem().toStdString();
    // The text in the window is weighed with the new table at once, not at
    // the next keystroke.
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Text2"))->text(), QStringLiteral("20"));
    EXPECT_EQ(WeightOf(window, QStringLiteral("H2O")), QStringLiteral("20"));
    EXPECT_EQ(Stored(), tables.Other()) << "not stored at once";
    ChooseExit(window);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Stored(), tables.Other()) << "the exit put the old path back";
}

// A stored file that is missing is asked for only where a user sees the
// window: at a user's start before it is shown, and in a server started for
// a client not before a user's second start has asked to see it.
struct MissingFileCase {
  const char* name;
  bool forClient;
};

void PrintTo(const MissingFileCase& row, std::ostream* out) { *out << row.name; }

class MissingFile : public ServerMainTest, public testing::WithParamInterface<MissingFileCase> {};

TEST_P(MissingFile, IsAskedForOnlyWhereAUserSeesTheWindow) {
  const MissingFileCase& row = GetParam();
  const Tables tables;
  const QString missing = QStringLiteral("/nowhere/mounted/chemical.mdb");
  SaveSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), missing);
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "600");
  std::optional<DialogUser> user;
  const auto pickTheOther = [&] {
    user.emplace(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject,
                 dialogs::testing::TypeFileName(tables.Other()));
  };
  if (!row.forClient) pickTheOther();
  QStringList arguments{QStringLiteral("chemical")};
  if (row.forClient) arguments << QStringLiteral("--embedding");
  QString weight = QStringLiteral("<not weighed>");
  testing::internal::CaptureStderr();
  const int status = RunServer(arguments, [&] {
    if (row.forClient) {
      EXPECT_EQ(Stored(), missing);
      pickTheOther();
      const Finished second = RunBeside(QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical"), {});
      EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    }
    QMainWindow* window = ShownWindow();
    ASSERT_NE(window, nullptr) << "no window shown";
    weight = WeightOf(window, QStringLiteral("H2O"));
    ChooseExit(window);
  });
  const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "1");
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->Done()) << user->Problem().toStdString();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(weight, QStringLiteral("20")) << "the pick was not bound";
  EXPECT_EQ(Stored(), tables.Other());
  EXPECT_EQ(err.count(missing + QStringLiteral(" is missing")), row.forClient ? 1 : 0) << err.toStdString();
}

const MissingFileCase kMissingFileCases[] = {
    {"AUsersStartAsksBeforeTheWindowIsShown", false},
    {"AServerForAClientAsksWhenAUserComesToSeeIt", true},
};

INSTANTIATE_TEST_SUITE_P(Starts, MissingFile, testing::ValuesIn(kMissingFileCases),
                         [](const testing::TestParamInfo<MissingFileCase>& info) { return info.param.name; });

// A server started for a client over a stored file that is missing. Where a
// user can answer (a real display: server_main_display_test runs this under
// an Xvfb of its own), the prompt opens, raised and active, although the
// window stays hidden, and the client's own object, which reads the same
// stored path since nothing is stored before a final release, asks once
// more. Where nobody can (offscreen), nothing is asked: the client hears
// NoElementTable at once and stderr says why.
TEST_F(ServerMainTest, AServerForAClientAsksForAMissingFileWhereAUserCanAnswer) {
  const bool display = QGuiApplication::platformName() != QLatin1String("offscreen");
  const Tables tables;
  const QString missing = QStringLiteral("/nowhere/mounted/chemical.mdb");
  SaveSetting(Application(), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), missing);
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "600");
  QList<bool> windowShownAtPrompt;
  const DialogUser::Answer pick = [&](QDialog* dialog) {
    bool shown = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QLatin1String("frmChemical")) shown = shown || widget->isVisible();
    windowShownAtPrompt << shown;
    return dialogs::testing::TypeFileName(tables.Other())(dialog);
  };
  DialogUser user(QStringLiteral("the open prompt"), QFileDialog::staticMetaObject, pick, display ? 2 : 0);
  testing::internal::CaptureStderr();
  Finished client;
  const int status = RunServer({QStringLiteral("chemical"), QStringLiteral("--embedding")}, [&] {
    EXPECT_EQ(user.Answered(), display ? 1 : 0) << "Main's own object";
    client = RunBeside(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(PELORIN_SOURCE_DIR "/docs/weigh.py"), QStringLiteral("H2O")});
    QCoreApplication::exit(0);
  });
  const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
  qputenv("PELORIN_AUTOMATION_IDLE_SECONDS", "1");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(user.Done()) << user.Problem().toStdString();
  EXPECT_EQ(windowShownAtPrompt, QList<bool>(display ? 2 : 0, false)) << "the window came into sight";
  EXPECT_EQ(err.count(missing + QStringLiteral(" is missing")), display ? 0 : 1) << err.toStdString();
  if (display) {
    EXPECT_EQ(client.output, QStringLiteral("H2O\t20\n"));
    EXPECT_EQ(client.exitCode, 0);
    EXPECT_EQ(Stored(), tables.Other()) << "the client's release stores its pick";
  } else {
    EXPECT_TRUE(client.output.contains(QStringLiteral("Pelorin.Automation.Error.NoElementTable")))
        << client.output.toStdString();
    EXPECT_NE(client.exitCode, 0);
    EXPECT_EQ(Stored(), missing);
  }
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
