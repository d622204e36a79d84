#include "platform/data/data_control.h"

#include "platform/core/error.h"
#include "platform/data/jet4_writer.h"
#include "platform/data/mdb_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace pelorin {
namespace {

QString TestData(const char* name) {
  return QStringLiteral(PELORIN_TESTDATA_DIR "/") + QString::fromUtf8(name);
}

// The message of the Database error that `action` raises, or "" when none.
std::string DatabaseError(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Database) << e.what();
    return e.what();
  }
  ADD_FAILURE() << "no error raised";
  return {};
}

DataControl& Open(DataControl& control, const QString& file, const QString& table) {
  control.DatabaseName = file;
  control.RecordSource = table;
  control.Refresh();
  return control;
}

// ---------------------------------------------------------------------------
// Files written by Access itself.

struct FieldCase {
  const char* name;
  const char* file;
  const char* table;
  int record;  // 0-based, in the table's order
  const char* column;
  const char* expected;
};

class AccessFileTest : public testing::TestWithParam<FieldCase> {};

TEST_P(AccessFileTest, ReadsEachColumnAsText) {
  const FieldCase& c = GetParam();
  DataControl control;
  Open(control, TestData(c.file), QString::fromUtf8(c.table));
  for (int i = 0; i < c.record; ++i) control.MoveNext();
  ASSERT_EQ(control.AbsolutePosition(), c.record);
  EXPECT_EQ(control.FieldText(QString::fromUtf8(c.column)).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Jet3AndJet4, AccessFileTest,
    testing::Values(
        FieldCase{"jet3Text", "jet3-types.mdb", "Table1", 1, "A", "abcdefg"},
        FieldCase{"jet3Text100", "jet3-types.mdb", "Table1", 1, "B", "hijklmnop"},
        FieldCase{"jet3Byte", "jet3-types.mdb", "Table1", 1, "C", "2"},
        FieldCase{"jet3Integer", "jet3-types.mdb", "Table1", 1, "D", "222"},
        FieldCase{"jet3Long", "jet3-types.mdb", "Table1", 1, "E", "333333333"},
        FieldCase{"jet3Double", "jet3-types.mdb", "Table1", 1, "F", "444.555"},
        FieldCase{"jet3Date", "jet3-types.mdb", "Table1", 1, "G", "1974-09-21 00:00:00"},
        FieldCase{"jet3Currency", "jet3-types.mdb", "Table1", 1, "H", "3.5"},
        FieldCase{"jet3BooleanTrue", "jet3-types.mdb", "Table1", 1, "I", "True"},
        FieldCase{"jet3BooleanFalse", "jet3-types.mdb", "Table1", 0, "I", "False"},
        FieldCase{"jet3ZeroDouble", "jet3-types.mdb", "Table1", 0, "F", "0"},
        FieldCase{"jet3ZeroCurrency", "jet3-types.mdb", "Table1", 0, "H", "0"},
        FieldCase{"columnNameIgnoresCase", "jet3-types.mdb", "Table1", 1, "f", "444.555"},
        FieldCase{"tableNameIgnoresCase", "jet3-types.mdb", "TABLE1", 1, "A", "abcdefg"},
        FieldCase{"jet4Memo", "jet4-numeric.mdb", "test", 0, "col1", "some data"},
        FieldCase{"jet4Numeric", "jet4-numeric.mdb", "test", 0, "col2", "1"},
        FieldCase{"jet4NumericNegative", "jet4-numeric.mdb", "test", 0, "col6", "-1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccessFileTest, FindsIgnoringCaseAndSetsNoMatch) {
  DataControl control;
  Open(control, TestData("jet3-types.mdb"), QStringLiteral("Table1"));
  EXPECT_EQ(control.RecordCount(), 2);
  control.FindFirst(u"a", u"ABCDEFG");
  ASSERT_FALSE(control.NoMatch());
  EXPECT_EQ(control.AbsolutePosition(), 1);
  control.FindFirst(u"A", u"zzz");
  EXPECT_TRUE(control.NoMatch());
  EXPECT_EQ(control.AbsolutePosition(), 1) << "a failed find leaves the record where it was";
  control.FindFirst(u"E", u"333333333");
  EXPECT_FALSE(control.NoMatch());
}

TEST(AccessFileTest, NumbersDoNotFollowTheLocale) {
  // libmdb's own number text uses LC_NUMERIC's separator; ours never does.
  const char* locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (!locale) GTEST_SKIP() << "no de_DE locale here";
  DataControl control;
  Open(control, TestData("jet3-types.mdb"), QStringLiteral("Table1"));
  control.MoveLast();
  EXPECT_EQ(control.FieldText(u"F").toStdString(), "444.555");
  std::setlocale(LC_NUMERIC, "C");
}

// ---------------------------------------------------------------------------
// Text forms of numbers.

TEST(NumberText, ShortestRoundTripWithoutExponent) {
  EXPECT_EQ(mdb::SingleText(1.008f).toStdString(), "1.008");
  EXPECT_EQ(mdb::SingleText(16.7f).toStdString(), "16.7");
  EXPECT_EQ(mdb::DoubleText(0.1 + 0.2).toStdString(), "0.30000000000000004");
  EXPECT_EQ(mdb::DoubleText(-0.0).toStdString(), "0");
  EXPECT_EQ(mdb::DoubleText(0.00001).toStdString(), "0.00001");
  EXPECT_EQ(mdb::DoubleText(123456789012345.0).toStdString(), "123456789012345");
  EXPECT_EQ(mdb::DoubleText(1e15).toStdString(), "1e+15");
  EXPECT_EQ(mdb::DoubleText(1.5e-6).toStdString(), "1.5e-06");
  EXPECT_EQ(mdb::CurrencyText(35000).toStdString(), "3.5");
  EXPECT_EQ(mdb::CurrencyText(-1).toStdString(), "-0.0001");
  EXPECT_EQ(mdb::CurrencyText(INT64_MIN).toStdString(), "-922337203685477.5808");
  EXPECT_EQ(mdb::DateText(-1.25).toStdString(), "1899-12-29 06:00:00");
  EXPECT_EQ(mdb::DateText(2.5).toStdString(), "1900-01-01 12:00:00");
}

// ---------------------------------------------------------------------------
// Files that cannot be read.

TEST(DataControlErrors, MissingFileNamesTheFile) {
  DataControl control;
  control.DatabaseName = QStringLiteral("/nonexistent/chemical.mdb");
  const std::string message = DatabaseError([&] { control.Refresh(); });
  EXPECT_NE(message.find("/nonexistent/chemical.mdb"), std::string::npos) << message;
  EXPECT_FALSE(control.IsOpen());
}

TEST(DataControlErrors, MissingTableAndColumn) {
  DataControl control;
  control.DatabaseName = TestData("jet3-types.mdb");
  control.RecordSource = QStringLiteral("ATOMS");
  EXPECT_NE(DatabaseError([&] { control.Refresh(); }).find("no table \"ATOMS\""), std::string::npos);
  EXPECT_FALSE(control.IsOpen());
  Open(control, TestData("jet3-types.mdb"), QStringLiteral("Table1"));
  EXPECT_NE(DatabaseError([&] { control.FindFirst(u"WEIGHT", u"x"); }).find("no column \"WEIGHT\""),
            std::string::npos);
  EXPECT_NE(DatabaseError([&] { (void)control.FieldText(u"WEIGHT"); }).find("no column"),
            std::string::npos);
}

TEST(DataControlErrors, ClosedViewRaises) {
  DataControl control;
  EXPECT_NE(DatabaseError([&] { control.FindFirst(u"SYMBOL", u"H"); }).find("not open"),
            std::string::npos);
}

}  // namespace
}  // namespace pelorin
