#include "platform/automation/registration.h"

#include "platform/automation/class_description.h"
#include "platform/core/error.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelorin::automation {
namespace {

struct ExecCase {
  const char* name;
  const char* executable;
  const char* execLine;
};

class ServiceFileTextTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ServiceFileTextTest, QuotesThePathForTheBus) {
  const ExecCase& c = GetParam();
  EXPECT_EQ(ServiceFileText(QStringLiteral("Pelorin.ChemicalSubstance"), QString::fromUtf8(c.executable)),
            QStringLiteral("[D-BUS Service]\nName=Pelorin.ChemicalSubstance\nExec=%1\n").arg(QString::fromUtf8(c.execLine)));
}

const ExecCase kExecCases[] = {
    {"plain", "/usr/bin/chemical", "'/usr/bin/chemical' --embedding"},
    {"blank", "/opt/my apps/chemical", "'/opt/my apps/chemical' --embedding"},
    {"quote", "/home/o'neil/chemical", "'/home/o'\\\\''neil/chemical' --embedding"},
    {"shell_characters", "/x/$HOME/`id`/a\\b/%f;#", "'/x/$HOME/`id`/a\\\\b/%f;#' --embedding"},
    {"non_ascii", "/home/山田/chemical", "'/home/山田/chemical' --embedding"},
};
INSTANTIATE_TEST_SUITE_P(Paths, ServiceFileTextTest, ::testing::ValuesIn(kExecCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceFileText, RefusesWhatWouldAddLinesOrIsNoBusName) {
  for (const char* exe : {"/tmp/a\nExec=/bin/evil", "/tmp/a\rb", ""})
    EXPECT_THROW(ServiceFileText(QStringLiteral("Pelorin.X"), QString::fromUtf8(exe)), Error) << exe;
  for (const char* id : {"Pelorin", "Pelorin..X", "Pelorin.1X", "Pelorin.X\nExec=/bin/sh", ":1.5", "Pelorin.X Y"})
    EXPECT_THROW(ServiceFileText(QString::fromUtf8(id), QStringLiteral("/bin/true")), Error) << id;
}

TEST(EnsureServiceFile, WritesWhenMissingOrForeignAndKeepsAGoodOne) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  const QString id = QStringLiteral("Pelorin.Registered");
  const QString path = UserServiceFilePath(id);
  EXPECT_EQ(path, home.path() + QLatin1String("/dbus-1/services/Pelorin.Registered.service"));

  EXPECT_TRUE(EnsureServiceFile(id, QStringLiteral("/opt/a/chemical")));
  EXPECT_FALSE(EnsureServiceFile(id, QStringLiteral("/opt/a/chemical")));
  EXPECT_TRUE(EnsureServiceFile(id, QStringLiteral("/opt/b/chemical")));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), ServiceFileText(id, QStringLiteral("/opt/b/chemical")));
  qunsetenv("XDG_DATA_HOME");
}

TEST(EnsureServiceFile, ReportsAFolderItCannotMake) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QFile blocker(home.path() + QLatin1String("/dbus-1"));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  try {
    EnsureServiceFile(QStringLiteral("Pelorin.Blocked"), QStringLiteral("/bin/true"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Automation);
    EXPECT_TRUE(e.message().contains(QLatin1String("dbus-1"))) << e.what();
  }
  qunsetenv("XDG_DATA_HOME");
}

TEST(ClassDescription, FindsMembersWithoutRegardToCase) {
  ClassDescription d;
  d.libraryName = QStringLiteral("Pelorin");
  d.interfaceName = QStringLiteral("_ChemicalSubstance");
  d.members = {{QStringLiteral("Formula"), MemberAccess::ReadWrite, MemberType::Text, 0x40030024}};
  ASSERT_NE(d.FindMember(QStringLiteral("fORMULA")), nullptr);
  EXPECT_EQ(d.FindMember(QStringLiteral("formula"))->id, 0x40030024u);
  EXPECT_EQ(d.FindMember(QStringLiteral("Formulas")), nullptr);
  EXPECT_EQ(d.BusInterface(), QStringLiteral("Pelorin._ChemicalSubstance"));
  EXPECT_EQ(MemberIdText(0x6803002C), QStringLiteral("0x6803002C"));
  EXPECT_EQ(MemberIdText(0x1C), QStringLiteral("0x0000001C"));
}

}  // namespace
}  // namespace pelorin::automation
