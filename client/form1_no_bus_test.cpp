// Tovrin with no session bus to reach: it starts and waits like any run, and
// only its first change of Text1 finds the bus missing, reports that in its
// message box and ends the program with status 1.
#include "client/form1.h"
#include "platform/automation/testing/test_runner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(Form1WithoutABus, StartsAndItsFirstChangeReportsTheMissingBusAndEnds) {
  Form1 form;
  form.show();
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("Label1"));

  QString reported;
  QString detail;
  QElapsedTimer waited;
  waited.start();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      reported = box->text();
      detail = box->detailedText();
      box->accept();
    } else if (waited.elapsed() > 30000) {
      ADD_FAILURE() << "no message box within 30 s of the first change";
      QCoreApplication::exit(2);
    }
  });
  watch.start(20);
  QTimer::singleShot(0, [&] { form.Text1()->setText(QStringLiteral("H2O")); });
  const int status = QCoreApplication::exec();

  EXPECT_EQ(status, 1);
  EXPECT_EQ(reported, QStringLiteral("セッションバスに接続できないため、サーバーを呼び出せません。"));
  EXPECT_TRUE(detail.contains(QStringLiteral("session bus"))) << detail.toStdString();
  EXPECT_EQ(form.Label1()->text(), QStringLiteral("Label1")) << "the label never changes";
}

}  // namespace
}  // namespace pelorin

int main(int argc, char* argv[]) {
  using pelorin::automation::testing::TestRun;
  return pelorin::automation::testing::RunTests(argc, argv, {.bus = TestRun::Bus::None});
}
