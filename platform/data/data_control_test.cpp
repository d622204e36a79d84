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
#include <set>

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

namespace pelorin {
namespace {

using jet4::Column;
using jet4::ColumnType;
using jet4::Value;

// A file of the given ATOMS rows (ID, SYMBOL, WEIGHT as Text or Double).
QByteArray AtomsFile(std::vector<std::vector<Value>> rows, ColumnType weightType = ColumnType::Double) {
  return jet4::BuildDatabase({jet4::Table{
      QStringLiteral("ATOMS"),
      {Column{QStringLiteral("ID"), ColumnType::Long}, Column{QStringLiteral("SYMBOL"), ColumnType::Text, 3},
       Column{QStringLiteral("WEIGHT"), weightType}},
      std::move(rows)}});
}

void OpenBytes(DataControl& control, QByteArray bytes) {
  control.RecordSource = QStringLiteral("ATOMS");
  control.RefreshFromBytes(std::move(bytes), QStringLiteral("fixture.mdb"));
}

TEST(WrittenFiles, SymbolsEqualButForCaseFindTheFirst) {
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("Co"), 58.933},
                                {int32_t{2}, QStringLiteral("CO"), 28.01},
                                {int32_t{3}, QStringLiteral("co"), 1.0}}));
  for (const char16_t* asked : {u"co", u"CO", u"cO", u"Co"}) {
    control.FindFirst(u"symbol", QStringView(asked));
    ASSERT_FALSE(control.NoMatch());
    EXPECT_EQ(control.FieldText(u"SYMBOL").toStdString(), "Co");
    EXPECT_EQ(control.FieldText(u"WEIGHT").toStdString(), "58.933");
  }
}

// Short keys are found in a table of a few slots or of thousands, with the
// probes that many keys need: every key, in any case, and nothing else.
TEST(WrittenFiles, FindsEveryShortKeyFewOrMany) {
  for (const int count : {1, 60, 5000}) {
    SCOPED_TRACE(count);
    auto key = [](int i) {
      const char16_t units[] = {static_cast<char16_t>(u'a' + i % 26), static_cast<char16_t>(u'a' + i / 26 % 26),
                                static_cast<char16_t>(u'A' + i / 676 % 26)};
      return QString(reinterpret_cast<const QChar*>(units), 3);
    };
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < count; ++i) rows.push_back({Value(int32_t{i}), Value(key(i)), Value(double(i))});
    DataControl control;
    OpenBytes(control, AtomsFile(std::move(rows)));
    const int symbol = control.ColumnIndex(u"SYMBOL");
    for (int i = 0; i < count; ++i) {
      control.FindFirst(symbol, key(i).toUpper());
      ASSERT_FALSE(control.NoMatch()) << i;
      ASSERT_EQ(control.AbsolutePosition(), i);
    }
    for (const char16_t* missing : {u"", u"a", u"zzZ", u"aaAa", u"\u00e9"}) {
      control.FindFirst(symbol, QStringView(missing));
      EXPECT_TRUE(control.NoMatch());
    }
  }
}

TEST(WrittenFiles, LiteralIsData) {
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}}));
  for (const char16_t* asked : {u"'", u"H' OR '1'='1", u"*", u"H*", u"?", u"", u"h "}) {
    control.FindFirst(u"SYMBOL", QStringView(asked));
    EXPECT_TRUE(control.NoMatch()) << QString::fromUtf16(asked).toStdString();
  }
  control.FindFirst(u"ID", u"1");
  EXPECT_FALSE(control.NoMatch());
}

TEST(WrittenFiles, TextWeightsAsStoredAndEmptyIsNotNull) {
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), QStringLiteral("  1.008")},
                                {int32_t{2}, QStringLiteral("He"), QStringLiteral("n/a")},
                                {int32_t{3}, QStringLiteral("Li"), QString()}},
                               ColumnType::Text));
  control.FindFirst(u"SYMBOL", u"h");
  EXPECT_EQ(control.FieldText(u"WEIGHT").toStdString(), "  1.008");
  control.FindFirst(u"SYMBOL", u"he");
  EXPECT_EQ(control.FieldText(u"WEIGHT").toStdString(), "n/a");
}

TEST(WrittenFiles, NullFieldOfAFoundRecordRaises) {
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), std::monostate{}},
                                {int32_t{2}, std::monostate{}, 4.0026}}));
  control.FindFirst(u"SYMBOL", u"H");
  ASSERT_FALSE(control.NoMatch());
  const std::string message = DatabaseError([&] { (void)control.FieldText(u"WEIGHT"); });
  EXPECT_NE(message.find("is null and has no text form"), std::string::npos) << message;
  EXPECT_NE(message.find("fixture.mdb"), std::string::npos) << message;
  control.FindFirst(u"ID", u"2");
  ASSERT_FALSE(control.NoMatch());
  EXPECT_NE(DatabaseError([&] { (void)control.FieldText(u"SYMBOL"); }).find("null"), std::string::npos);
  control.FindFirst(u"SYMBOL", u"");
  EXPECT_TRUE(control.NoMatch()) << "a null equals no text, not even the empty one";
}

// Non-ASCII letters fold as well as ASCII ones, and a key that only looks
// alike ("Ä" against "A") is another key.
TEST(WrittenFiles, FindsNonAsciiIgnoringCase) {
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("A"), 1.0},
                                {int32_t{2}, QStringLiteral("Äb"), 2.0},
                                {int32_t{3}, QStringLiteral("ΣΩ"), 3.0}}));
  const struct {
    const char16_t* asked;
    const char* weight;  // nullptr: no match
  } cases[] = {{u"äB", "2"}, {u"ÄB", "2"}, {u"σω", "3"}, {u"a", "1"}, {u"ä", nullptr}, {u"Ab", nullptr}};
  for (const auto& c : cases) {
    control.FindFirst(u"SYMBOL", QStringView(c.asked));
    const std::string asked = QString::fromUtf16(c.asked).toStdString();
    ASSERT_EQ(control.NoMatch(), c.weight == nullptr) << asked;
    if (c.weight) {
      EXPECT_EQ(control.FieldText(u"WEIGHT").toStdString(), c.weight) << asked;
    }
  }
}

TEST(WrittenFiles, FieldViewReadsWhatFieldTextReads) {
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008},
                                {int32_t{2}, QStringLiteral("He"), std::monostate{}}}));
  const int columns[] = {control.ColumnIndex(u"ID"), control.ColumnIndex(u"SYMBOL"),
                         control.ColumnIndex(u"WEIGHT")};
  for (int row = 0; row < control.RecordCount(); ++row, control.MoveNext()) {
    for (int column : columns) {
      if (row == 1 && column == columns[2]) {
        const std::string viewError = DatabaseError([&] { (void)control.FieldView(column); });
        EXPECT_EQ(viewError, DatabaseError([&] { (void)control.FieldText(column); }));
        EXPECT_NE(viewError.find("is null"), std::string::npos) << viewError;
      } else {
        EXPECT_EQ(control.FieldView(column), control.FieldText(column)) << row << " " << column;
      }
    }
  }
  EXPECT_NE(DatabaseError([&] { (void)control.FieldView(7); }).find("no column number 7"), std::string::npos);
}

// A find moves to the record found; a failed one sets NoMatch and leaves
// the record where it was.
TEST(WrittenFiles, AFailedFindLeavesTheRecordWhereItWas) {
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008},
                                {int32_t{2}, QStringLiteral("He"), std::monostate{}}}));
  const int symbol = control.ColumnIndex(u"SYMBOL");
  control.FindFirst(symbol, u"HE");
  EXPECT_FALSE(control.NoMatch());
  EXPECT_EQ(control.FieldView(symbol), u"He");
  EXPECT_EQ(control.AbsolutePosition(), 1);
  control.FindFirst(symbol, u"Li");
  EXPECT_TRUE(control.NoMatch());
  EXPECT_EQ(control.AbsolutePosition(), 1);
  EXPECT_NE(DatabaseError([&] { control.FindFirst(9, u"H"); }).find("no column number 9"), std::string::npos);
}

// A find whose literal is a stored text itself (a view FieldView gave) finds
// the first record of that text's key, whichever record the text is from and
// wherever the current record stands, as a copy of the text would.
TEST(WrittenFiles, FindOfAStoredTextFindsTheFirstOfItsKey) {
  DataControl control;
  const QByteArray file = AtomsFile({{int32_t{1}, QStringLiteral("Co"), 58.933},
                                     {int32_t{2}, QStringLiteral("CO"), 28.01},
                                     {int32_t{3}, QStringLiteral("co"), 1.0}});
  OpenBytes(control, file);
  const int id = control.ColumnIndex(u"ID");
  const int symbol = control.ColumnIndex(u"SYMBOL");
  for (int from = 0; from < 3; ++from) {
    SCOPED_TRACE(from);
    control.MoveFirst();
    for (int i = 0; i < from; ++i) control.MoveNext();
    const QStringView stored = control.FieldView(symbol);
    for (int round = 0; round < 2; ++round) {  // the second time as the last find's own text
      control.FindFirst(symbol, stored);
      ASSERT_FALSE(control.NoMatch());
      EXPECT_EQ(control.AbsolutePosition(), 0);
    }
    control.FindFirst(id, control.FieldView(symbol));  // the same text in another column
    EXPECT_TRUE(control.NoMatch());
  }
  control.FindFirst(symbol, u"co");
  control.Close();
  EXPECT_NE(DatabaseError([&] { control.FindFirst(-1, QStringView()); }).find("not open"), std::string::npos);
  OpenBytes(control, file);
  control.MoveLast();
  control.FindFirst(symbol, QStringLiteral("cO"));
  EXPECT_EQ(control.AbsolutePosition(), 0);
}

// Column numbers and field views may be kept while the generation stays:
// every refresh, failed or not, and every close changes it, and no two
// controls share one.
TEST(WrittenFiles, GenerationChangesWithEveryRefreshAndClose) {
  DataControl control;
  DataControl other;
  std::set<uint64_t> seen{control.Generation(), other.Generation()};
  EXPECT_EQ(seen.size(), 2u);
  auto changed = [&](const char* what) {
    EXPECT_TRUE(seen.insert(control.Generation()).second) << what;
  };
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}}));
  changed("refresh");
  control.FindFirst(u"SYMBOL", u"h");
  control.MoveLast();
  (void)control.FieldView(0);
  EXPECT_TRUE(seen.count(control.Generation())) << "finds, moves and reads keep it";
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}}));
  changed("second refresh");
  control.RecordSource = QStringLiteral("NOSUCH");
  EXPECT_THROW(control.RefreshFromBytes(AtomsFile({}), QStringLiteral("fixture.mdb")), Error);
  changed("failed refresh");
  control.Close();
  changed("close");
}

// A refresh shows the bytes as they are now: a file read before gives its
// records again, one changed in a single field (same size) gives the new
// value, a damaged one fails every time, and the same bytes under another
// table name are another table.
TEST(WrittenFiles, ARefreshShowsTheBytesAsTheyAreNow) {
  const QByteArray light = AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}});
  const QByteArray heavy = AtomsFile({{int32_t{1}, QStringLiteral("H"), 2.014}});
  ASSERT_EQ(light.size(), heavy.size());
  DataControl control;
  for (const auto& [bytes, weight] : {std::pair{light, "1.008"}, {heavy, "2.014"}, {light, "1.008"}}) {
    OpenBytes(control, bytes);
    EXPECT_EQ(control.FieldText(u"WEIGHT").toStdString(), weight);
  }
  const QByteArray cut = light.left(light.size() - 4096);
  for (int read = 0; read < 2; ++read) EXPECT_THROW(OpenBytes(control, cut), Error) << "read " << read;
  control.RecordSource = QStringLiteral("NOSUCH");
  EXPECT_THROW(control.RefreshFromBytes(light, QStringLiteral("fixture.mdb")), Error);
}

TEST(WrittenFiles, EnvironmentDoesNotSteerDecoding) {
  // libmdb takes its target character set from MDBICONV; our text is UTF-8
  // whatever it says.
  const QByteArray file = AtomsFile({{int32_t{1}, QStringLiteral("Hé"), 1.0}});
  setenv("MDBICONV", "UTF-16LE", 1);
  DataControl control;
  OpenBytes(control, file);
  unsetenv("MDBICONV");
  control.MoveFirst();
  EXPECT_EQ(control.FieldText(u"SYMBOL"), QStringLiteral("Hé"));
}

struct BadFile {
  const char* name;
  std::function<QByteArray()> bytes;
  const char* reason;
};

class BadFileTest : public testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, RaisesWithTheReasonAndPrintsNothing) {
  const BadFile& c = GetParam();
  DataControl control;
  OpenBytes(control, AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}}));
  ASSERT_TRUE(control.IsOpen());
  testing::internal::CaptureStderr();
  const std::string message = DatabaseError([&] { OpenBytes(control, c.bytes()); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(message.find("fixture.mdb"), std::string::npos) << message;
  EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  EXPECT_FALSE(control.IsOpen()) << "a failed refresh leaves the view closed";
}

// The row pointer at TDEF offset 55 of the ATOMS definition, and the data
// page that holds the usage maps.
constexpr int kPage = 4096;

QByteArray WithEmptyUsageMap() {
  // The owned-pages map of ATOMS becomes a row of length 0: libmdb 1.0.0
  // reads through a NULL pointer there.
  QByteArray b = AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}});
  const int tdef = 4;  // writer's layout: ATOMS definition on page 4
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
  const uint32_t ptr = p[tdef * kPage + 55] | p[tdef * kPage + 56] << 8 | p[tdef * kPage + 57] << 16;
  const int page = static_cast<int>(ptr >> 8);
  const int row = static_cast<int>(ptr & 0xFF);
  // Make row `row` start where the row before it starts (or at the page end).
  const int slot = page * kPage + 0x0E + 2 * row;
  const int end = row == 0 ? kPage : (p[slot - 2] | p[slot - 1] << 8) & 0x1FFF;
  b[slot] = static_cast<char>(end & 0xFF);
  b[slot + 1] = static_cast<char>((end >> 8) & 0xFF);
  return b;
}

// The start page of the owned-pages map of ATOMS becomes `page`.
QByteArray WithOwnedPagesFrom(int firstPage) {
  QByteArray b = AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}});
  const int tdef = 4;
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
  const uint32_t ptr = p[tdef * kPage + 55] | p[tdef * kPage + 56] << 8 | p[tdef * kPage + 57] << 16;
  const int page = static_cast<int>(ptr >> 8);
  const int slot = page * kPage + 0x0E + 2 * static_cast<int>(ptr & 0xFF);
  const int start = (p[slot] | p[slot + 1] << 8) & 0x1FFF;
  b[page * kPage + start + 1] = static_cast<char>(firstPage);
  return b;
}

// Header bytes from 0x18 on are masked by a key stream, so flipping a bit
// there flips the same bit of the value.
QByteArray WithDatabaseKey(int version) {
  QByteArray b = AtomsFile({});
  b[0x14] = static_cast<char>(version);
  if (version >= 2) b.replace(4, 16, QByteArray("Standard ACE DB\0", 16));
  b[0x3E] = static_cast<char>(b[0x3E] ^ 0x01);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadFileTest,
    testing::Values(
        BadFile{"empty", [] { return QByteArray(); }, "the file is empty"},
        BadFile{"text", [] { return QByteArray("ID,SYMBOL,WEIGHT\n1,H,1.008\n"); }, "not an Access database file"},
        BadFile{"badVersion",
                [] {
                  QByteArray b = AtomsFile({});
                  b[0x14] = 0x42;
                  return b;
                },
                "unknown database format version"},
        BadFile{"truncated", [] { return AtomsFile({}).left(3 * kPage + 100); }, "not a whole number of pages"},
        BadFile{"noAtoms",
                [] {
                  return jet4::BuildDatabase({jet4::Table{
                      QStringLiteral("OTHER"), {Column{QStringLiteral("ID"), ColumnType::Long}}, {}}});
                },
                "no table \"ATOMS\""},
        BadFile{"emptyUsageMap", WithEmptyUsageMap, "page map of table \"ATOMS\" is missing"},
        BadFile{"catalogNotADefinition",
                [] {
                  QByteArray b = AtomsFile({});
                  b[2 * kPage] = 1;
                  return b;
                },
                "definition of the catalog is not a table definition page"},
        BadFile{"usageMapOfAnotherTable", [] { return WithOwnedPagesFrom(3); },
                "page 3, which the page map of table \"ATOMS\" lists, is not one of its pages"},
        BadFile{"usageMapBeyondTheFile", [] { return WithOwnedPagesFrom(9); },
                "the table ATOMS holds 1 row, 0 could be read (page 9 of its page map lies beyond the end"},
        BadFile{"catalogRowsMissing",
                [] {
                  QByteArray b = AtomsFile({});
                  b[2 * kPage + 0x10] = 9;  // the catalog's definition counts 9 rows
                  return b;
                },
                "the catalog MSysObjects holds 9 rows, 2 could be read"},
        BadFile{"moreRowsThanCounted",
                [] {
                  QByteArray b = AtomsFile({{int32_t{1}, QStringLiteral("H"), 1.008}, {int32_t{2}, QStringLiteral("He"), 4.0026}});
                  b[4 * kPage + 0x10] = 1;  // the ATOMS definition counts 1 row
                  return b;
                },
                "the table ATOMS holds 1 row, more could be read"},
        BadFile{"encryptedAce", [] { return WithDatabaseKey(3); }, "encrypted: it is protected by a password"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataControlErrors, AccessFileFromDisk) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("chemical.mdb"));
  jet4::WriteDatabase(path, {jet4::Table{QStringLiteral("ATOMS"),
                                         {Column{QStringLiteral("SYMBOL"), ColumnType::Text, 3},
                                          Column{QStringLiteral("WEIGHT"), ColumnType::Single}},
                                         {{QStringLiteral("H"), 1.008f}}}});
  DataControl control;
  control.DatabaseName = path;
  control.Refresh();
  control.FindFirst(u"SYMBOL", u"h");
  EXPECT_EQ(control.FieldText(u"WEIGHT").toStdString(), "1.008");
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// Files found by fuzzing, each of which once made libmdb loop, crash or print.
TEST(FuzzRegressions, DamagedFilesEndQuietly) {
  for (const char* name : {"jet4-property-loop.mdb", "jet4-empty-usage-map.mdb"}) {
    QFile file(TestData(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    for (const char* table : {"test", "ATOMS"}) {
      DataControl control;
      control.RecordSource = QString::fromLatin1(table);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      try {
        control.RefreshFromBytes(bytes, QStringLiteral("fixture.mdb"));
      } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Database);
      }
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
    }
  }
}

}  // namespace
}  // namespace pelorin
