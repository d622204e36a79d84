// Files from the writer, read back through libmdb: every column type, exact
// values, nulls, tables that span pages, several tables and names in any
// script. libmdb is the reader the system itself uses, so a file it reads
// as written is a file the calculator can use.

#include "platform/data/jet4_writer.h"

#include "platform/core/error.h"
#include "platform/data/mdb_handles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace pelorin::jet4 {
namespace {

using mdb::HandlePtr;
using mdb::TablePtr;

// A field as libmdb gives it: nullopt for NULL, else its text, or for Double
// and Single columns the exact stored number.
struct Field {
  // Set from the bound buffer, so it is filled for Double and Single columns too; tests compare
  // `number` there because the text form may be rounded.
  std::optional<std::string> text;
  // Stays 0 for a null and for the other column types, so check `text` first to tell a stored zero
  // from no value.
  double number = 0;
};

// One table as read back. Fields in a row follow the order of `columnNames`. The row count claimed
// by the definition page is kept apart from the rows actually fetched, so a test can check each
// against what was written.
struct ReadTable {
  std::vector<std::string> columnNames;
  std::vector<int> columnTypes;
  long rowCountInDefinition = 0;
  std::vector<std::vector<Field>> rows;
};

// Opens a file through libmdb and copies its tables into plain values. Test ok() before calling
// TableNames or Read: both dereference the handle, which is null after a failed open.
class Reader {
 public:
  explicit Reader(const QString& path) {
    // encodeName gives the path in the form the file system's C calls take, which matters for the
    // test whose file name is not ASCII.
    handle_.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!handle_) return;
    // Must agree with the size of the buffers in Read: libmdb takes this as the room behind each
    // bound pointer. At 1 MiB the long memos come back whole.
    mdb_set_bind_size(handle_.get(), 1 << 20);
    // TableNames and the lookup in Read both walk the catalog loaded here. If it cannot be read
    // the handle is dropped, so ok() reports that failure as well.
    if (!mdb_read_catalog(handle_.get(), MDB_TABLE)) handle_.reset();
  }

  bool ok() const { return bool(handle_); }
  MdbHandle* handle() const { return handle_.get(); }

  // User tables in catalog order. The catalog lists itself as a system table, so it is filtered
  // out and a file with no tables gives an empty list.
  std::vector<std::string> TableNames() const {
    std::vector<std::string> names;
    for (unsigned i = 0; i < handle_->num_catalog; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle_->catalog, i));
      if (e->object_type == MDB_TABLE && !mdb_is_system_table(e)) names.push_back(e->object_name);
    }
    return names;
  }

  // Gives nullopt when the catalog has no such table or its definition cannot be read; a table
  // without rows gives a ReadTable with empty `rows`.
  std::optional<ReadTable> Read(const std::string& name) const {
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(handle_.get(), name.c_str());
    if (!entry) return std::nullopt;
    TablePtr table(mdb_read_table(entry));
    // Fills table->columns, which the binding loop below indexes, so it has to come before that
    // loop.
    if (!table || !mdb_read_columns(table.get())) return std::nullopt;
    ReadTable out;
    out.rowCountInDefinition = table->num_rows;
    const unsigned n = table->num_cols;
    // Allocated in full before any binding and never resized afterwards, because libmdb keeps the
    // raw pointers and writes through them on each fetch.
    std::vector<std::string> buffers(n, std::string(1 << 20, '\0'));
    std::vector<MdbColumn*> columns;
    for (unsigned i = 0; i < n; ++i) {
      auto* c = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
      columns.push_back(c);
      out.columnNames.push_back(c->name);
      out.columnTypes.push_back(c->col_type);
      // libmdb counts bound columns from 1, while the column array and the buffers count from 0.
      mdb_bind_column(table.get(), int(i) + 1, buffers[i].data(), nullptr);
    }
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
      std::vector<Field> row;
      for (unsigned i = 0; i < n; ++i) {
        Field f;
        MdbColumn* c = columns[i];
        // A length of zero is taken as null whatever the column's type, and leaves the Field at
        // its defaults.
        if (c->cur_value_len != 0) {
          // The buffers are reused from row to row. Going through c_str() stops at the terminating
          // zero, so the tail of a longer earlier value is not picked up.
          f.text = std::string(buffers[i].c_str());
          // Decoded from the raw page bytes, which avoids the rounding of a printed number. It has
          // to happen before the next fetch, which may load another page into pg_buf.
          if (c->col_type == MDB_DOUBLE) f.number = mdb_get_double(handle_->pg_buf, c->cur_value_start);
          if (c->col_type == MDB_FLOAT) f.number = mdb_get_single(handle_->pg_buf, c->cur_value_start);
        }
        row.push_back(f);
      }
      out.rows.push_back(std::move(row));
    }
    return out;
  }

 private:
  // Owns the libmdb handle. The catalog entries used above belong to it and are valid only as long
  // as it is.
  HandlePtr handle_;
};

// Gives each test its own temporary folder, removed with the fixture, so files of one test cannot
// affect another.
class Jet4WriterTest : public ::testing::Test {
 protected:
  // Returns the path for a Reader to open. Two calls with the default name in one test write to
  // the same file, which the replacement test relies on.
  QString Write(const std::vector<Table>& tables, const QString& name = QStringLiteral("t.mdb")) {
    const QString path = dir_.filePath(name);
    WriteDatabase(path, tables);
    return path;
  }
  QTemporaryDir dir_;
};

// libmdb hands back names and text as UTF-8, so expected strings are converted before comparing.
std::string Utf8(const QString& s) { return s.toStdString(); }

TEST_F(Jet4WriterTest, EveryColumnTypeReadsBackExactly) {
  // 3,003 characters take 6,006 bytes as UTF-16, more than one 4,096-byte page, so the value has
  // to be split.
  const QString longMemo = QString(3000, QChar(u'é')) + QStringLiteral("end");  // a chain of long-value rows
  // 3,800 bytes as UTF-16: below the page size alone, but above it when doubled to 7,600 in the
  // second row.
  const QString pageMemo = QString(1900, QChar(u'x'));                          // one long-value row
  Table t{QStringLiteral("ALLTYPES"),
          {{QStringLiteral("L"), ColumnType::Long},
           {QStringLiteral("I"), ColumnType::Integer},
           {QStringLiteral("T"), ColumnType::Text, 20},
           {QStringLiteral("M"), ColumnType::Memo},
           {QStringLiteral("D"), ColumnType::Double},
           {QStringLiteral("S"), ColumnType::Single},
           {QStringLiteral("C"), ColumnType::Currency},
           {QStringLiteral("M2"), ColumnType::Memo}},
          {}};
  t.rows.push_back({int32_t(1), int32_t(-32768), QStringLiteral("Co"), QStringLiteral("short memo"), 1.008,
                    16.7f, Currency{35000}, std::monostate{}});
  // Range ends and signs: the smallest Long, the largest Integer, negative fractions, and two
  // memos in one row that each need several long-value rows.
  t.rows.push_back({std::numeric_limits<int32_t>::min(), int32_t(32767), QStringLiteral("水素 ü"), longMemo,
                    -0.1, -3.25f, Currency{-123456789012345}, pageMemo + pageMemo});
  // A null in each column, so that fixed and variable columns are both covered.
  t.rows.push_back({std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
                    std::monostate{}, std::monostate{}, std::monostate{}});
  // The smallest positive double and the largest single would show any rounding or any passage
  // through text on the way to the file.
  t.rows.push_back({std::numeric_limits<int32_t>::max(), int32_t(0), QString(20, QChar(u'Z')), QString(),
                    std::numeric_limits<double>::denorm_min(), std::numeric_limits<float>::max(), Currency{0},
                    pageMemo});
  Reader reader(Write({t}));
  ASSERT_TRUE(reader.ok());
  auto read = reader.Read("ALLTYPES");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->columnNames, (std::vector<std::string>{"L", "I", "T", "M", "D", "S", "C", "M2"}));
  EXPECT_EQ(read->columnTypes, (std::vector<int>{MDB_LONGINT, MDB_INT, MDB_TEXT, MDB_MEMO, MDB_DOUBLE, MDB_FLOAT,
                                                 MDB_MONEY, MDB_MEMO}));
  // Comes from the definition page, whereas the next check counts rows found on the data pages.
  EXPECT_EQ(read->rowCountInDefinition, 4);
  ASSERT_EQ(read->rows.size(), 4u);

  const auto& r0 = read->rows[0];
  EXPECT_EQ(r0[0].text, "1");
  EXPECT_EQ(r0[1].text, "-32768");
  EXPECT_EQ(r0[2].text, "Co");
  EXPECT_EQ(r0[3].text, "short memo");
  EXPECT_EQ(r0[4].number, 1.008);
  // 16.7 has no exact single, so the expected value is the single widened to double; comparing
  // with the double 16.7 would fail.
  EXPECT_EQ(r0[5].number, double(16.7f));
  // Currency is stored in ten-thousandths and printed with four decimals: 35000 gives 3.5000, and
  // -123456789012345 below gives -12345678901.2345.
  EXPECT_EQ(r0[6].text, "3.5000");
  EXPECT_FALSE(r0[7].text);

  const auto& r1 = read->rows[1];
  EXPECT_EQ(r1[0].text, "-2147483648");
  EXPECT_EQ(r1[1].text, "32767");
  EXPECT_EQ(r1[2].text, Utf8(QStringLiteral("水素 ü")));
  EXPECT_EQ(r1[3].text, Utf8(longMemo));
  EXPECT_EQ(r1[4].number, -0.1);
  EXPECT_EQ(r1[5].number, -3.25);
  EXPECT_EQ(r1[6].text, "-12345678901.2345");
  EXPECT_EQ(r1[7].text, Utf8(pageMemo + pageMemo));

  for (const Field& f : read->rows[2]) EXPECT_FALSE(f.text);

  const auto& r3 = read->rows[3];
  EXPECT_EQ(r3[0].text, "2147483647");
  EXPECT_EQ(r3[2].text, std::string(20, 'Z'));
  EXPECT_EQ(r3[4].number, std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(r3[5].number, double(std::numeric_limits<float>::max()));
  EXPECT_EQ(r3[6].text, "0.0000");
  EXPECT_EQ(r3[7].text, Utf8(pageMemo));
}

// Two tables reach a second page for different reasons: BIG runs out of bytes, NARROW out of row
// numbers.
TEST_F(Jet4WriterTest, TablesLargerThanAPageSpillOntoFurtherPages) {
  Table big{QStringLiteral("BIG"),
            {{QStringLiteral("ID"), ColumnType::Long},
             {QStringLiteral("NAME"), ColumnType::Text, 50},
             {QStringLiteral("W"), ColumnType::Double}},
            {}};
  Table narrow{QStringLiteral("NARROW"), {{QStringLiteral("N"), ColumnType::Integer}}, {}};
  constexpr int kRows = 3000;
  for (int i = 0; i < kRows; ++i) {
    // Most sevenths have no exact binary form, so the equality check below also proves that
    // doubles survive bit for bit.
    big.rows.push_back({int32_t(i), QStringLiteral("row %1 of many").arg(i), i / 7.0});
    // Rows of 5 bytes: far more than a page's 255 row pointers.
    narrow.rows.push_back({int32_t(i % 30000)});
  }
  const QString path = Write({big, narrow});
  // BIG's values alone take 129,780 bytes, so at least 32 pages; NARROW needs 12 for 3,000 rows at
  // 255 a page. Together that is 44, before the header, maps, catalog and definitions.
  EXPECT_GT(QFile(path).size(), 40 * 4096);
  Reader reader(path);
  ASSERT_TRUE(reader.ok());
  auto read = reader.Read("BIG");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->rows.size(), size_t(kRows));
  for (int i = 0; i < kRows; ++i) {
    // ASSERT stops at the first wrong row instead of reporting thousands. Matching by index also
    // proves that order is kept across pages.
    ASSERT_EQ(read->rows[size_t(i)][0].text, std::to_string(i)) << "row " << i;
    ASSERT_EQ(read->rows[size_t(i)][1].text, Utf8(QStringLiteral("row %1 of many").arg(i)));
    ASSERT_EQ(read->rows[size_t(i)][2].number, i / 7.0);
  }
  auto readNarrow = reader.Read("NARROW");
  ASSERT_TRUE(readNarrow);
  ASSERT_EQ(readNarrow->rows.size(), size_t(kRows));
  // The last value is 2999, since the modulo changes nothing below 30000; it merely keeps values
  // within an Integer if kRows grows.
  EXPECT_EQ(readNarrow->rows.back()[0].text, std::to_string(kRows - 1));
}

// Covers names with spaces, brackets and dots, names at the 64-unit limit, and a table without
// rows between tables that have some.
TEST_F(Jet4WriterTest, SeveralTablesAndNamesInAnyScriptRoundTrip) {
  const std::vector<Table> tables = {
      {QStringLiteral("ATOMS"),
       {{QStringLiteral("ID"), ColumnType::Long}, {QStringLiteral("SYMBOL"), ColumnType::Text, 3}},
       {{int32_t(1), QStringLiteral("H")}}},
      {QStringLiteral("元素の表"),
       {{QStringLiteral("記号"), ColumnType::Text}, {QStringLiteral("重さ [g/mol]"), ColumnType::Double}},
       {{QStringLiteral("Fe"), 55.845}}},
      {QStringLiteral("Ünïcødé tåble «x»"), {{QStringLiteral("Ωmega.col"), ColumnType::Long}}, {}},
      {QString(64, QChar(u'n')), {{QString(64, QChar(u'ж')), ColumnType::Single}}, {{1.5f}}},
  };
  Reader reader(Write(tables, QStringLiteral("ファイル名 ü (1).mdb")));
  ASSERT_TRUE(reader.ok());
  std::vector<std::string> expected;
  for (const Table& t : tables) expected.push_back(Utf8(t.name));
  // Compares order as well as content: catalog rows are written in the order the tables were
  // passed.
  EXPECT_EQ(reader.TableNames(), expected);

  for (const Table& t : tables) {
    auto read = reader.Read(Utf8(t.name));
    ASSERT_TRUE(read) << Utf8(t.name);
    std::vector<std::string> names;
    for (const Column& c : t.columns) names.push_back(Utf8(c.name));
    EXPECT_EQ(read->columnNames, names);
    EXPECT_EQ(read->rows.size(), t.rows.size());
  }
  // Dereferences without a check because the loop above has already asserted that each table can
  // be read.
  EXPECT_EQ(reader.Read(Utf8(tables[1].name))->rows[0][1].number, 55.845);
  EXPECT_EQ(reader.Read(Utf8(tables[3].name))->rows[0][0].number, 1.5);
}

// In Jet 4 text the leading bytes FF FE mark compressed text, and U+FEFF stored low byte first is
// those same two bytes. Text that really begins with this character must not lose it or be
// misread.
TEST_F(Jet4WriterTest, TextThatBeginsWithAByteOrderMarkKeepsIt) {
  const QString bom = QString(QChar(0xFEFF));
  // The last value is the near miss: U+00FF U+00FE is stored as FF 00 FE 00, which does not begin
  // with the mark.
  Table t{QStringLiteral("T"),
          {{QStringLiteral("A"), ColumnType::Text}, {QStringLiteral("B"), ColumnType::Memo}},
          {{bom + QStringLiteral("abc"), bom}, {bom + QStringLiteral("水"), QStringLiteral("\u00FF\u00FE")}}};
  Reader reader(Write({t}));
  ASSERT_TRUE(reader.ok());
  auto read = reader.Read("T");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->rows.size(), 2u);
  EXPECT_EQ(read->rows[0][0].text, Utf8(bom + QStringLiteral("abc")));
  EXPECT_EQ(read->rows[0][1].text, Utf8(bom));
  EXPECT_EQ(read->rows[1][0].text, Utf8(bom + QStringLiteral("水")));
  EXPECT_EQ(read->rows[1][1].text, Utf8(QStringLiteral("\u00FF\u00FE")));
}

// With no tables the file is still four pages: header, usage maps, the catalog's definition and
// one page with the catalog's own row.
TEST_F(Jet4WriterTest, AnEmptyTableAndAnEmptyFileOpen) {
  Reader empty(Write({}, QStringLiteral("none.mdb")));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.TableNames().empty());

  Reader reader(Write({{QStringLiteral("E"), {{QStringLiteral("X"), ColumnType::Long}}, {}}}));
  ASSERT_TRUE(reader.ok());
  auto read = reader.Read("E");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->rows.empty());
}

TEST_F(Jet4WriterTest, WritingReplacesAnEarlierFileAndReportsAnUnwritablePath) {
  const QString path = Write({{QStringLiteral("A"), {{QStringLiteral("X"), ColumnType::Long}}, {}}});
  // Same default name as the call above, so `path` now refers to this file.
  Write({{QStringLiteral("B"), {{QStringLiteral("X"), ColumnType::Long}}, {}}});
  Reader reader(path);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader.TableNames(), std::vector<std::string>{"B"});

  // QSaveFile does not create folders, so opening fails and the error should carry this path.
  const QString bad = dir_.filePath(QStringLiteral("no such folder/x.mdb"));
  try {
    WriteDatabase(bad, {});
    // FAIL records the failure and returns rather than throwing, so the catch below cannot swallow
    // it.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Database);
    EXPECT_TRUE(e.message().contains(bad)) << e.what();
  }
}

// One input that BuildDatabase must refuse. `name` becomes part of the test's name, so it must be
// unique and made of characters allowed in an identifier.
struct RefusedCase {
  const char* name;
  std::vector<Table> tables;
  const char* message;  // a part of the error's message
};

std::vector<Column> OneColumn(ColumnType type, int textLength = 255) {
  return {{QStringLiteral("C"), type, textLength}};
}

// Each case breaks one rule, often by the smallest step: 32768 for an Integer, 256 for a text
// length, 65 characters for a name. Messages count rows from 1, so the first row is "row 1".
const RefusedCase kRefused[] = {
    {"RowOfTheWrongWidth",
     {{QStringLiteral("T"), OneColumn(ColumnType::Long), {{int32_t(1), int32_t(2)}}}},
     "table \"T\", row 1 has 2 values for 1 columns"},
    {"IntegerOutOfRange",
     {{QStringLiteral("T"), OneColumn(ColumnType::Integer), {{int32_t(32768)}}}},
     "table \"T\", row 1, column \"C\": 32768 is outside the range of an Integer column"},
    {"TextTooLong",
     {{QStringLiteral("T"), OneColumn(ColumnType::Text, 2), {{QStringLiteral("abc")}}}},
     "a text of 3 characters is longer than the column's 2"},
    {"TextInALongColumn",
     {{QStringLiteral("T"), OneColumn(ColumnType::Long), {{QStringLiteral("1")}}}},
     "the value does not fit a Long column"},
    {"NumberInATextColumn",
     {{QStringLiteral("T"), OneColumn(ColumnType::Text), {{1.0}}}},
     "the value does not fit a Text column"},
    {"InexactSingle",
     {{QStringLiteral("T"), OneColumn(ColumnType::Single), {{0.1}}}},
     "is not exactly a Single"},
    {"TextLengthOutOfRange", {{QStringLiteral("T"), OneColumn(ColumnType::Text, 256), {}}}, "outside 1 to 255"},
    {"NoColumns", {{QStringLiteral("T"), {}, {}}}, "table \"T\" has no columns"},
    {"TwoTablesOfOneName",
     {{QStringLiteral("Atoms"), OneColumn(ColumnType::Long), {}},
      {QStringLiteral("ATOMS"), OneColumn(ColumnType::Long), {}}},
     "two tables are named \"ATOMS\""},
    {"TwoColumnsOfOneName",
     {{QStringLiteral("T"), {{QStringLiteral("a"), ColumnType::Long}, {QStringLiteral("A"), ColumnType::Long}}, {}}},
     "has two columns named \"A\""},
    {"TheCatalogsName", {{QStringLiteral("msysobjects"), OneColumn(ColumnType::Long), {}}}, "the catalog's own"},
    {"EmptyName", {{QString(), OneColumn(ColumnType::Long), {}}}, "a table has no name"},
    {"NameTooLong", {{QString(65, QChar(u'x')), OneColumn(ColumnType::Long), {}}}, "is longer than 64 characters"},
    {"ByteOrderMarkThenAZeroLowByte",
     {{QStringLiteral("T"), OneColumn(ColumnType::Text), {{QStringLiteral("\uFEFF\u0100")}}}},
     "cannot also hold U+0100"},
};

class Jet4WriterRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

// Calls BuildDatabase directly, so no file is involved and the error can only come from checking
// or laying out the tables.
TEST_P(Jet4WriterRefusesTest, WithADatabaseErrorThatSaysWhy) {
  try {
    BuildDatabase(GetParam().tables);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Database);
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message))) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Jet4WriterRefusesTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten texts of 255 characters take 5,100 bytes, over the 4,096 of a page. Each text is within its
// column's limit, so the total is what gets refused.
TEST(Jet4WriterRowSize, ARowOfTextsBiggerThanAPageIsRefused) {
  std::vector<Column> columns;
  std::vector<Value> row;
  for (int i = 0; i < 10; ++i) {
    columns.push_back({QStringLiteral("C%1").arg(i), ColumnType::Text, 255});
    row.push_back(QString(255, QChar(u'q')));
  }
  try {
    BuildDatabase({{QStringLiteral("T"), columns, {row}}});
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Database);
    EXPECT_TRUE(e.message().contains(QStringLiteral("do not fit a page"))) << e.what();
  }
}

TEST(Jet4WriterLayout, MoreThanTheUsageMapsDescribeIsRefused) {
  // Rows of seven full texts fill a page each; 513 of them pass the 512
  // pages one usage map row lists.
  std::vector<Column> columns;
  std::vector<Value> row;
  for (int i = 0; i < 7; ++i) {
    // Seven texts take 3,570 bytes: one row fits a page with its overhead, and two never do, so
    // rows and pages count alike.
    columns.push_back({QStringLiteral("C%1").arg(i), ColumnType::Text, 255});
    row.push_back(QString(255, QChar(u'q')));
  }
  Table wide{QStringLiteral("WIDE"), columns, std::vector<std::vector<Value>>(512, row)};
  // Exactly 512 rows must pass, which pins the limit from below before one more row crosses it.
  EXPECT_NO_THROW(BuildDatabase({wide}));
  wide.rows.push_back(row);
  try {
    BuildDatabase({wide});
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Database);
    EXPECT_TRUE(e.message().contains(QStringLiteral("table \"WIDE\" needs 513 pages of rows"))) << e.what();
  }

  // Each table takes two rows on the single usage-map page and so does the catalog: 40 tables
  // would need 82 rows there. The refusal comes before any table's rows are encoded.
  std::vector<Table> many;
  for (int i = 0; i < 40; ++i) many.push_back({QStringLiteral("T%1").arg(i), {{QStringLiteral("X"), ColumnType::Long}}, {}});
  try {
    BuildDatabase(many);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Database);
    EXPECT_TRUE(e.message().contains(QStringLiteral("40 tables are more"))) << e.what();
  }
}

}  // namespace
}  // namespace pelorin::jet4
