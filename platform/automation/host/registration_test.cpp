#include "platform/automation/host/registration.h"

#include "platform/automation/host/class_description.h"
#include "platform/core/error.h"

#include <QDir>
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

TEST_P(ServiceFileTextTest, ExecProgramReadsThePathBack) {
  const ExecCase& c = GetParam();
  EXPECT_EQ(ExecProgram(QString::fromUtf8(c.execLine)), QString::fromUtf8(c.executable));
}

TEST(ExecProgram, ReadsDoubleQuotesAndBackslashesAsTheBusDoes) {
  EXPECT_EQ(ExecProgram(QStringLiteral("/usr/bin/chemical --embedding")), QStringLiteral("/usr/bin/chemical"));
  EXPECT_EQ(ExecProgram(QStringLiteral("\"/opt/my apps/chemical\" --embedding")), QStringLiteral("/opt/my apps/chemical"));
  EXPECT_EQ(ExecProgram(QStringLiteral("/opt/my\\\\ apps/chemical")), QStringLiteral("/opt/my apps/chemical"));
  EXPECT_EQ(ExecProgram(QString()), QString());
}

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

// Folders standing in for the user's and the system's service folders.
class StartRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_DATA_HOME", (home_.path() + QLatin1String("/user")).toUtf8());
    qputenv("XDG_DATA_DIRS", (home_.path() + QLatin1String("/system")).toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
  }
  void Write(const char* where, const QString& file, const QString& text) {
    const QString folder = home_.path() + u'/' + QLatin1String(where) + QLatin1String("/dbus-1/services");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile out(folder + u'/' + file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
  }
  QTemporaryDir home_;
  const QString id_ = QStringLiteral("Pelorin.Registered");
};

TEST_F(StartRegistration, OnlyWhenNothingWorkingServesTheName) {
  // Nothing activatable: register.
  EXPECT_TRUE(StartShouldRegister(id_, false));
  // Activatable from a folder we do not know (a test bus's own): leave it.
  EXPECT_FALSE(StartShouldRegister(id_, true));
  // An installed file naming a program that exists: leave it.
  Write("system", QStringLiteral("installed.service"), ServiceFileText(id_, QStringLiteral("/bin/true")));
  EXPECT_EQ(StandardServiceExecutable(id_), QStringLiteral("/bin/true"));
  EXPECT_FALSE(StartShouldRegister(id_, true));
  // The user's file comes first, and names a program that is gone: register.
  Write("user", id_ + QLatin1String(".service"), ServiceFileText(id_, QStringLiteral("/gone/build/chemical")));
  EXPECT_EQ(StandardServiceExecutable(id_), QStringLiteral("/gone/build/chemical"));
  EXPECT_TRUE(StartShouldRegister(id_, true));
}

TEST_F(StartRegistration, UnregisterRemovesOnlyAFileNamingThisExecutable) {
  EXPECT_TRUE(EnsureServiceFile(id_, QStringLiteral("/opt/a/chemical")));
  EXPECT_FALSE(RemoveServiceFile(id_, QStringLiteral("/opt/b/chemical")));
  EXPECT_TRUE(QFile::exists(UserServiceFilePath(id_)));
  EXPECT_TRUE(RemoveServiceFile(id_, QStringLiteral("/opt/a/chemical")));
  EXPECT_FALSE(QFile::exists(UserServiceFilePath(id_)));
  EXPECT_FALSE(RemoveServiceFile(id_, QStringLiteral("/opt/a/chemical")));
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
