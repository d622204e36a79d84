// Tovrin's window driven as a user drives it, against the real server that
// the bus starts for it.
#include "client/form1.h"
#include "platform/dialogs/testing/dialog_user.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/automation/testing/test_runner.h"
#include "platform/core/error.h"
#include "platform/core/number_text.h"
#include "platform/data/jet4_writer.h"
#include "platform/forms/twips.h"
#include "platform/settings/settings.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
QT_END_NAMESPACE

namespace pelorin {
namespace {

using automation::testing::PrivateBus;

PrivateBus* gBus = nullptr;
const QString kIdentifier = QStringLiteral("Pelorin.ChemicalSubstance");

void StoreDatabasePath(const QString& path) {
  SaveSetting(QStringLiteral("chemical"), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"), path);
}

QString SingleText(double weight) { return GeneralNumberText(static_cast<float>(weight), 7, QLocale()); }

// Watches the bus, the way dbus-monitor shows it, to count what the client
// asks of the server.
class BusMonitor {
 public:
  BusMonitor() {
    process_.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--address"), gBus->Address(),
                                                    QStringLiteral("--profile")});
    if (!process_.waitForStarted(15000)) {
      ADD_FAILURE() << "dbus-monitor did not start: " << process_.errorString().toStdString();
      return;
    }
    // The monitor listens once it sees calls: knock until it reports ours.
    QDeadlineTimer deadline(15000);
    while (Count(QStringLiteral("GetId")) == 0) {
      if (deadline.hasExpired()) {
        ADD_FAILURE() << "waited 15 s for dbus-monitor to report a call on the bus";
        return;
      }
      QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
      process_.waitForReadyRead(50);
    }
  }
  ~BusMonitor() {
    process_.kill();
    process_.waitForFinished();
  }
  // Calls of `member` seen so far, waiting a while for `expected` of them
  // to arrive, so that a slow monitor does not undercount.
  int Count(const QString& member, int expected = 0) {
    for (int i = 0; i < 100; ++i) {
      process_.waitForReadyRead(50);
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      int count = 0;
      for (const QString& line : output_.split(u'\n'))
        if (line.startsWith(QLatin1String("mc")) && line.endsWith(u'\t' + member)) ++count;
      if (count >= expected) return count;
    }
    return -1;
  }

 private:
  QProcess process_;
  QString output_;
};

class Form1BusTest : public testing::Test {
 protected:
  void SetUp() override { StoreDatabasePath(QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical.mdb")); }
  void TearDown() override { ASSERT_TRUE(gBus->WaitUntilUnowned(kIdentifier)); }
};

TEST_F(Form1BusTest, StartsAsTheFormSaysAndSendsNothing) {
  Form1 form;
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(form.Text1()->text(), QStringLiteral("Text1"));
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("Label1"));
  const qreal dpi = forms::LogicalDpi(&form);
  EXPECT_EQ(form.geometry(), forms::TwipsToPixels(QRect(1140, 1515, 6780, 4125), dpi));
  EXPECT_EQ(form.Text1()->geometry(), forms::TwipsToPixels(QRect(240, 240, 1215, 495), dpi));
  EXPECT_EQ(form.Label1()->geometry(), forms::TwipsToPixels(QRect(1800, 240, 1215, 495), dpi));
  EXPECT_EQ(form.Label1()->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(form.windowState() == Qt::WindowNoState);
  EXPECT_EQ(gBus->OwnerPid(kIdentifier), 0) << "no server was started";
}

// Assistive technology hears the window's title, the box as the formula and
// the label as a weight with the number it shows, never the controls' names.
TEST_F(Form1BusTest, IsHeardByWhatItShows) {
  Form1 form;
  auto heard = [](QObject* object, QAccessible::Text text = QAccessible::Name) {
    return QAccessible::queryAccessibleInterface(object)->text(text);
  };
  EXPECT_EQ(heard(&form), QStringLiteral("Form1"));
  EXPECT_EQ(heard(form.Text1()), QStringLiteral("化学式"));
  form.Text1()->setText(QStringLiteral("H2O"));
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("18.015"));
  EXPECT_EQ(heard(form.Label1()), QStringLiteral("分子量"));
  EXPECT_EQ(heard(form.Label1(), QAccessible::Description), QStringLiteral("18.015"));
}

// A paste longer than 32,767 characters reaches the server whole, which
// raises its overflow rather than weighing the part a toolkit limit kept.
TEST_F(Form1BusTest, TakesTheWholePaste) {
  Form1 form;
  std::optional<ErrorCode> raised;
  form.UnhandledError = [&](const std::exception& error) {
    const auto* ours = dynamic_cast<const Error*>(&error);
    raised = ours ? ours->code() : ErrorCode::Automation;
  };
  form.Text1()->setText(QString(40000, u'H'));
  EXPECT_EQ(form.Text1()->text().size(), 40000);
  ASSERT_TRUE(raised.has_value()) << "the server weighed the paste";
  EXPECT_EQ(*raised, ErrorCode::Overflow);
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("Label1"));
}

TEST_F(Form1BusTest, EveryKeystrokeIsOneWholeObjectLife) {
  Form1 form;
  form.show();
  form.Text1()->clear();
  BusMonitor monitor;
  const QString formula = QStringLiteral("NaHCO3");
  const double weights[] = {14.007,
                            22.98976928,
                            22.98976928 + 1.008,
                            22.98976928 + 1.008 + 12.011,
                            22.98976928 + 1.008 + 12.011 + 15.999,
                            22.98976928 + 1.008 + 12.011 + 3 * 15.999};
  for (int i = 0; i < formula.size(); ++i) {
    QTest::keyClick(form.Text1(), formula[i].toLatin1());
    // Each object saw the text as it stood after its own keystroke.
    EXPECT_EQ(form.Label1()->text(), SingleText(weights[i])) << "after " << formula.left(i + 1).toStdString();
  }
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("84.00577")) << "rounded to 7 significant digits";
  EXPECT_EQ(monitor.Count(QStringLiteral("CreateInstance"), 6), 6);
  EXPECT_EQ(monitor.Count(QStringLiteral("Release"), 6), 6);

  form.Text1()->clear();
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("0")) << "the empty formula weighs nothing";
}

TEST_F(Form1BusTest, BracketsStayAsTyped) {
  Form1 form;
  form.Text1()->setText(QStringLiteral("[Co(NH3)6]Cl3"));
  EXPECT_EQ(form.Text1()->text(), QStringLiteral("[Co(NH3)6]Cl3"));
  EXPECT_EQ(form.Label1()->text(), SingleText(58.933194 + 6 * (14.007 + 3 * 1.008) + 3 * 35.45));
}

TEST_F(Form1BusTest, AWeightOfEighteenAndAHalfReadsSo) {
  const QString path = gBus->Root() + QStringLiteral("/half.mdb");
  jet4::WriteDatabase(path, {jet4::Table{QStringLiteral("ATOMS"),
                                         {{QStringLiteral("ID"), jet4::ColumnType::Long},
                                          {QStringLiteral("SYMBOL"), jet4::ColumnType::Text, 50},
                                          {QStringLiteral("WEIGHT"), jet4::ColumnType::Double}},
                                         {{int32_t{1}, QStringLiteral("Hf"), 18.5}}}});
  StoreDatabasePath(path);
  Form1 form;
  form.Text1()->setText(QStringLiteral("Hf"));
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("18.5"));
}

// Last, since it takes the server's registration away.
TEST_F(Form1BusTest, WithNoServerTheFirstChangeReportsAndEndsTheProgram) {
  gBus->RemoveService(kIdentifier);
  QFile::remove(gBus->DataHome() + QStringLiteral("/dbus-1/services/Pelorin.ChemicalSubstance.service"));
  gBus->Reload();

  Form1 form;
  form.show();
  QString reported;
  QTimer::singleShot(0, &form, [&] { QTest::keyClick(form.Text1(), 'H'); });
  // The report is a message box; the user reads it and closes it.
  dialogs::testing::DialogUser user(QStringLiteral("the report"), QMessageBox::staticMetaObject,
                                    [&](QDialog* dialog) {
                                      reported = static_cast<QMessageBox*>(dialog)->text();
                                      return dialogs::testing::ClickButton(QDialogButtonBox::Ok,
                                                                           QStringLiteral("OK"))(dialog);
                                    });
  // The program ends by itself after the report; should it not, the run
  // stops here rather than hang.
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  deadline.start(2 * dialogs::testing::DialogUser::kDeadline);
  const int status = QCoreApplication::exec();
  EXPECT_NE(status, -1) << "the program did not end within " << deadline.interval() << " ms of the report";
  EXPECT_TRUE(user.Done()) << user.Problem().toStdString();
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(reported.isEmpty());
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("Label1")) << "the label never changed";
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  return pelorin::automation::testing::RunTests(argc, argv,
                                                {.privateBus = &pelorin::gBus,
                                                 .identifier = pelorin::kIdentifier,
                                                 .executable = QStringLiteral(PELORIN_BINARY_DIR "/bin/chemical"),
                                                 .idleSeconds = "1"});
}
