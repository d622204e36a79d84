// The store stays the file QSettings reads and writes, whatever a user or
// another tool has put in it: our reading agrees with QSettings' reading of
// the same file, key by key, and a save leaves every other key as QSettings
// reads it.
#include "platform/settings/settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelorin {
namespace {

struct OddFile {
  const char* name;
  QByteArray contents;
};

const OddFile kOddFiles[] = {
    {"plain", "[Settings]\nDataBaseFileName=/data/chemical.mdb\n"},
    {"quoted_with_separators", "[Settings]\nDataBaseFileName=\"/tmp/a,b;c=d.mdb\"\nPadded=\"  x  \"\n"},
    {"escapes", "[Settings]\nDataBaseFileName=/tmp/a\\tb\\\\c\\x41\\\"q\\\".mdb\nOctal=\\101\\n\n"},
    {"comments", "; written by hand\n[Settings]\n; the table\nDataBaseFileName=/tmp/x.mdb\n;[Other]\n"},
    {"comment_after_value", "[Settings]\nDataBaseFileName=/tmp/x.mdb ; the table\n"},
    {"list", "[Settings]\nDataBaseFileName=a, b ,c\nQuotedList=\"a\", \"b\"\n"},
    {"crlf", "[Settings]\r\nDataBaseFileName=/tmp/x.mdb\r\nOther=y\r\n"},
    {"blanks_around", "  [Settings]  \n  DataBaseFileName   =   /tmp/x.mdb   \n"},
    {"escaped_names", "[%U00C4rger]\n%U00FCber=1\nKey%20With%20Blanks=2\na\\b=3\n"},
    {"general_and_other_sections", "[General]\nTop=1\n\n[Window]\nLeft=120\n\n[Settings]\nDataBaseFileName=/x\n"},
    {"utf8_value", "[Settings]\nDataBaseFileName=/home/ユーザー/化学.mdb\n"},
    {"byte_array_and_at", "[Settings]\nRaw=@ByteArray(abc)\nAt=@@x\nNothing=@Invalid()\n"},
    {"variant", "[Settings]\nSize=@Size(3 4)\nDataBaseFileName=/x\n"},
    {"continued_line", "[Settings]\nDataBaseFileName=/tmp/a\\\nb.mdb\nNext=1\n"},
    {"quote_over_lines", "[Settings]\nDataBaseFileName=\"/tmp/a\nb.mdb\"\nNext=1\n"},
    {"key_twice", "[Settings]\nDataBaseFileName=/first\nDataBaseFileName=/second\n"},
    {"section_twice", "[Settings]\nA=1\n[Window]\nLeft=2\n[Settings]\nB=3\n"},
    {"no_final_line_feed", "[Settings]\nDataBaseFileName=/x"},
    {"empty_value", "[Settings]\nDataBaseFileName=\nOther=\"\"\n"},
};

class SettingsFormat : public ::testing::TestWithParam<OddFile> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(home_.path() + QStringLiteral("/Pelorin")));
    QFile file(SettingsFilePath(kApp));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(GetParam().contents), GetParam().contents.size());
  }
  void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

  // Every key as QSettings reads the store now, through a path of its own so
  // that no cached reading of an earlier state answers.
  QVariantMap QSettingsKeys() {
    const QString copy = home_.path() + QStringLiteral("/read-%1.ini").arg(++reads_);
    EXPECT_TRUE(QFile::copy(SettingsFilePath(kApp), copy));
    QSettings qt(copy, QSettings::IniFormat);
    QVariantMap keys;
    for (const QString& name : qt.allKeys()) keys.insert(name, qt.value(name));
    EXPECT_EQ(qt.status(), QSettings::NoError);
    return keys;
  }

  // A value as text, the way a caller of GetSetting sees it; "@Invalid()"
  // stores no value, which reads as the default.
  static QString Text(const QVariant& value) {
    if (!value.isValid()) return QStringLiteral("<none>");
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.canConvert<QString>() ? value.toString() : QString();
  }

  // "Window/Left" as GetSetting names it: the section, then the key.
  static QString Get(const QString& name) {
    const qsizetype slash = name.indexOf(u'/');
    const QString section = slash < 0 ? QString() : name.left(slash);
    return GetSetting(kApp, section, name.mid(slash + 1), QStringLiteral("<none>"));
  }

  static inline const QString kApp = QStringLiteral("chemical");
  QTemporaryDir home_;
  int reads_ = 0;
};

TEST_P(SettingsFormat, OurReadingOfEachKeyIsQSettingsReading) {
  const QVariantMap keys = QSettingsKeys();
  for (auto it = keys.cbegin(); it != keys.cend(); ++it) EXPECT_EQ(Get(it.key()), Text(it.value())) << qPrintable(it.key());
  EXPECT_EQ(GetSetting(kApp, QStringLiteral("Settings"), QStringLiteral("Absent"), QStringLiteral("<none>")),
            QStringLiteral("<none>"));
}

TEST_P(SettingsFormat, ASaveKeepsEveryOtherKeyAsQSettingsReadsIt) {
  QVariantMap expected = QSettingsKeys();
  const QString awkward = QStringLiteral("/tmp/ä, \"b\"; c=d\\e.mdb ");
  for (const auto& [section, key, value] :
       {std::tuple{"Settings", "DataBaseFileName", awkward}, std::tuple{"Settings", "Added", QStringLiteral("@new")},
        std::tuple{"Fresh", "Key", QStringLiteral("x")}}) {
    SaveSetting(kApp, QLatin1String(section), QLatin1String(key), value);
    expected.insert(QLatin1String(section) + u'/' + QLatin1String(key), value);
    EXPECT_EQ(QSettingsKeys(), expected) << section << "/" << key;
    EXPECT_EQ(GetSetting(kApp, QLatin1String(section), QLatin1String(key)), value);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFormat, ::testing::ValuesIn(kOddFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A save changes the one line of its key: a user's comments and the order of
// the keys stay.
TEST(SettingsFormatEdit, ASaveKeepsCommentsAndTheOrderOfKeys) {
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Pelorin")));
  const QString path = SettingsFilePath(QStringLiteral("chemical"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; my table\n[Settings]\nZeta=1\nDataBaseFileName=/old.mdb\nAlpha=2\n");
  }
  SaveSetting(QStringLiteral("chemical"), QStringLiteral("Settings"), QStringLiteral("DataBaseFileName"),
              QStringLiteral("/new, shared.mdb"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(),
            QByteArray("; my table\n[Settings]\nZeta=1\nDataBaseFileName=\"/new, shared.mdb\"\nAlpha=2\n"));
  qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pelorin
