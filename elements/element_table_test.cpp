#include "elements/element_table.h"

#include "elements/testing/atoms_file.h"

#include "platform/core/leading_number.h"

#include "platform/core/error.h"
#include "platform/core/testing/expect_error.h"
#include "platform/data/data_control.h"
#include "platform/data/jet4_writer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace pelorin {
namespace {

using jet4::Column;
using jet4::ColumnType;
using jet4::Table;
using jet4::Value;

using Atoms = fixtures::AtomsFile;

Value T(const char16_t* text) { return QString::fromUtf16(text); }

// Ordinary symbols with numeric weights, and one symbol stored twice in
// different case, to show that the first in the table's order wins.
Table OrdinaryAtoms() {
  return Table{QStringLiteral("ATOMS"),
               {{QStringLiteral("ID"), ColumnType::Long},
                {QStringLiteral("SYMBOL"), ColumnType::Text, 4},
                {QStringLiteral("WEIGHT"), ColumnType::Double}},
               {{int32_t{1}, T(u"H"), 1.008},
                {int32_t{7}, T(u"N"), 14.007},
                {int32_t{8}, T(u"O"), 15.999},
                {int32_t{11}, T(u"Na"), 22.98976928},
                {int32_t{17}, T(u"Cl"), 35.45},
                {int32_t{27}, T(u"Co"), 58.933194},
                {int32_t{200}, T(u"Xy"), 1.5},
                {int32_t{201}, T(u"XY"), 2.5}}};
}

// Weights and numbers kept as text, as a hand-made file may hold them.
Table TextAtoms() {
  return Table{QStringLiteral("ATOMS"),
               {{QStringLiteral("ID"), ColumnType::Text, 8},
                {QStringLiteral("SYMBOL"), ColumnType::Text, 4},
                {QStringLiteral("WEIGHT"), ColumnType::Text, 32}},
               {{T(u" 1"), T(u"H"), T(u"  1.008")},
                {T(u"-5"), T(u"Q"), T(u"\t-2.5 kg")},
                {T(u" 0"), T(u"Z"), T(u"about 3")},
                {T(u"7"), T(u"Li"), T(u"6.94")},
                {T(u"-32768"), T(u"Mn"), T(u"5.4938E1")}}};
}

class ElementTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ordinary_ = std::make_unique<Atoms>(OrdinaryAtoms());
    text_ = std::make_unique<Atoms>(TextAtoms());
  }
  static void TearDownTestSuite() {
    ordinary_.reset();
    text_.reset();
  }
  static std::unique_ptr<Atoms> ordinary_;
  static std::unique_ptr<Atoms> text_;
};
std::unique_ptr<Atoms> ElementTableTest::ordinary_;
std::unique_ptr<Atoms> ElementTableTest::text_;

struct SymbolCase {
  const char* name;
  const char16_t* text;
  const char16_t* symbol;
};

class FindElementSymbolCases : public ElementTableTest,
                               public ::testing::WithParamInterface<SymbolCase> {};

TEST_P(FindElementSymbolCases, FindsTheStoredSymbol) {
  const SymbolCase& c = GetParam();
  EXPECT_EQ(ordinary_->table().FindElementSymbol(QString::fromUtf16(c.text)),
            QString::fromUtf16(c.symbol));
}

const SymbolCase kSymbolCases[] = {
    {"TwoLetters", u"NaCl", u"Na"},
    {"RunEndsAtDigit", u"Cl3", u"Cl"},
    {"OneLetter", u"H2O", u"H"},
    {"LowerCaseGivesStoredCase", u"co", u"Co"},
    {"RunIsNotShortened", u"Nacl", u""},
    {"Empty", u"", u""},
    {"Quote", u"'H", u""},
    {"Digit", u"2H", u""},
    {"Blank", u" H", u""},
    {"Closer", u")H", u""},
    {"CaseTwinFindsTheFirst", u"xy", u"Xy"},
    // Upper-case letters and anything outside "a".."z" end the run.
    {"CapitalEndsTheRun", u"NO", u"N"},
    {"AccentEndsTheRun", u"H\u00e9", u"H"},
};
INSTANTIATE_TEST_SUITE_P(Symbols, FindElementSymbolCases, ::testing::ValuesIn(kSymbolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementTableTest, FindElementSymbolTakesAtMost32767Characters) {
  const QString longest = QStringLiteral("H") + QString(32766, QLatin1Char('2'));
  EXPECT_EQ(ordinary_->table().FindElementSymbol(longest), QStringLiteral("H"));
  try {
    ordinary_->table().FindElementSymbol(longest + QLatin1Char('2'));
    FAIL() << "no overflow";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::Overflow);
    EXPECT_STREQ(error.what(),
                 "Overflow: the length 32768 of the text to find a symbol in exceeds 32767");
  }
}

TEST_F(ElementTableTest, AtomicWeightBySymbol) {
  const ElementTable& table = ordinary_->table();
  EXPECT_DOUBLE_EQ(table.AtomicWeightBySymbol(u"Na"), 22.98976928);
  EXPECT_DOUBLE_EQ(table.AtomicWeightBySymbol(u"cl"), 35.45);
  EXPECT_DOUBLE_EQ(table.AtomicWeightBySymbol(u"XY"), 1.5);  // the first of the case twins
  EXPECT_EQ(table.AtomicWeightBySymbol(u"Zz"), 0);
  EXPECT_EQ(table.AtomicWeightBySymbol(u""), 0);
}

TEST_F(ElementTableTest, WeightsStoredAsText) {
  const ElementTable& table = text_->table();
  EXPECT_DOUBLE_EQ(table.AtomicWeightBySymbol(u"H"), 1.008);  // blanks in front
  EXPECT_DOUBLE_EQ(table.AtomicWeightBySymbol(u"Q"), -2.5);   // a tab, a sign, a unit
  EXPECT_EQ(table.AtomicWeightBySymbol(u"Z"), 0);             // no number in front
  EXPECT_DOUBLE_EQ(table.AtomicWeightBySymbol(u"Mn"), 54.938);  // an exponent
}

// ElementAt, the calculation's pair of lookups, gives what the two lookups
// give, on the first call of a calculation and on every later one.
TEST_F(ElementTableTest, ElementAtIsTheSymbolAndItsWeight) {
  for (const Atoms* atoms : {ordinary_.get(), text_.get()}) {
    const ElementTable& table = atoms->table();
    ElementLookups lookups(table);
    for (int round = 0; round < 2; ++round) {
      for (const char16_t* text : {u"NaCl", u"co", u"Nacl", u"", u"XY", u"xy2", u"H", u"Mn", u"Q", u"Z", u"2H"}) {
        const QString asked = QString::fromUtf16(text);
        const QString symbol = table.FindElementSymbol(asked);
        const ElementLookups::Element element = lookups.ElementAt(asked);
        EXPECT_EQ(element.symbol, symbol) << asked.toStdString();
        EXPECT_DOUBLE_EQ(element.weight, symbol.isEmpty() ? 0 : table.AtomicWeightBySymbol(symbol)) << asked.toStdString();
      }
    }
  }
}

// What the finds of a generation gave is kept for the next calculations,
// and for them only: a refresh to other rows, or another table met in
// between, is found again. The record each find makes current is the same
// whether the find is made or what it gave is repeated.
TEST(ElementLookupsKept, EachGenerationFindsItsOwnRecords) {
  Atoms first(Table{QStringLiteral("ATOMS"),
                    {{QStringLiteral("ID"), ColumnType::Long},
                     {QStringLiteral("SYMBOL"), ColumnType::Text, 4},
                     {QStringLiteral("WEIGHT"), ColumnType::Double}},
                    {{int32_t{1}, T(u"H"), 1.008}, {int32_t{11}, T(u"Na"), 22.99}, {int32_t{17}, T(u"Cl"), 35.45}}});
  Atoms second(Table{QStringLiteral("ATOMS"),
                     {{QStringLiteral("ID"), ColumnType::Long},
                      {QStringLiteral("SYMBOL"), ColumnType::Text, 4},
                      {QStringLiteral("WEIGHT"), ColumnType::Double}},
                     {{int32_t{17}, T(u"CL"), 2.5},
                      {int32_t{1}, T(u"h"), 2.0},
                      {int32_t{2}, T(u"H"), 3.0},
                      {int32_t{119}, T(u"Uue"), 315.0}}});
  struct Expect {
    const char16_t* text;
    const char16_t* symbol;
    double weight;
    int row;  // the current record after the lookup; -1: no match
  };
  const Expect onFirst[] = {{u"H2", u"H", 1.008, 0}, {u"cl", u"Cl", 35.45, 2}, {u"Uue", u"", 0, -1},
                            {u"NaCl", u"Na", 22.99, 1}, {u"Nacl", u"", 0, -1}};
  const Expect onSecond[] = {{u"H2", u"h", 2.0, 1}, {u"cl", u"CL", 2.5, 0}, {u"Uue", u"Uue", 315.0, 3},
                             {u"NaCl", u"", 0, -1}, {u"uUe", u"", 0, -1}};
  const auto check = [](Atoms& atoms, const Expect (&cases)[5], const char* when) {
    for (int round = 0; round < 2; ++round) {
      ElementLookups lookups(atoms.table());  // one calculation
      for (const Expect& c : cases) {
        SCOPED_TRACE(std::string(when) + ", " + QString::fromUtf16(c.text).toStdString());
        atoms.view().MoveLast();
        const ElementLookups::Element element = lookups.ElementAt(QString::fromUtf16(c.text));
        EXPECT_EQ(element.symbol, QString::fromUtf16(c.symbol));
        EXPECT_EQ(element.weight, c.weight);
        EXPECT_EQ(atoms.view().NoMatch(), c.row < 0);
        EXPECT_EQ(atoms.view().AbsolutePosition(), c.row < 0 ? atoms.view().RecordCount() - 1 : c.row);
      }
    }
  };
  check(first, onFirst, "first table");
  check(second, onSecond, "another table between");
  check(first, onFirst, "the first table again");
  // The same control refreshed from the other file: a new generation.
  first.view().DatabaseName = second.view().DatabaseName;
  first.view().Refresh();
  check(first, onSecond, "after a refresh");
}

// Errors of the weight read come at every element that needs it, never only
// at the first; a symbol that is not found reads nothing and raises nothing.
// What the engine says of a record whose WEIGHT is null.
std::string NullWeight(const DataControl& view, int record) {
  return QStringLiteral("Field \"WEIGHT\" of record %1 of table \"ATOMS\" in \"%2\" is null and has no text form")
      .arg(record)
      .arg(view.DatabaseName)
      .toStdString();
}

TEST(ElementLookupsErrors, WeightErrorsAtEveryElement) {
  Atoms noWeight(Table{QStringLiteral("ATOMS"),
                       {{QStringLiteral("ID"), ColumnType::Long}, {QStringLiteral("SYMBOL"), ColumnType::Text, 4}},
                       {{int32_t{1}, T(u"H")}}});
  Atoms nullWeight(Table{QStringLiteral("ATOMS"),
                         {{QStringLiteral("ID"), ColumnType::Long},
                          {QStringLiteral("SYMBOL"), ColumnType::Text, 4},
                          {QStringLiteral("WEIGHT"), ColumnType::Double}},
                         {{int32_t{1}, T(u"H"), std::monostate{}}, {int32_t{2}, T(u"He"), 4.0026}}});
  for (Atoms* atoms : {&noWeight, &nullWeight}) {
    ElementLookups lookups(atoms->table());
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(lookups.ElementAt(u"X").symbol.size(), 0);
      try {
        lookups.ElementAt(u"H2");
        ADD_FAILURE() << "no error at round " << round;
      } catch (const Error& error) {
        EXPECT_EQ(error.code(), ErrorCode::Database) << error.what();
      }
    }
  }
  ElementLookups lookups(nullWeight.table());
  EXPECT_DOUBLE_EQ(lookups.ElementAt(u"He").weight, 4.0026);
  EXPECT_ERROR(lookups.ElementAt(u"H"), ErrorCode::Database,
               NullWeight(nullWeight.view(), 1));
  EXPECT_DOUBLE_EQ(lookups.ElementAt(u"He").weight, 4.0026);
}

// Weights are read once per record and refresh; every later read must give
// what reading the text again would, bit for bit, and a weight that cannot
// be read must raise at every read, never only at the first.
TEST(ElementTableWeights, EveryReadGivesLeadingNumberOfTheText) {
  const std::pair<const char16_t*, const char16_t*> rows[] = {
      {u"A", u""},          {u"B", u"   "},      {u"C", u"-0"},       {u"D", u"+ 4 . 5"},
      {u"E", u"1.2.3"},     {u"F", u"2.5e-3x"},  {u"G", u"7E"},       {u"I", u"1e-400"},
      {u"J", u"0.1000000000000000055511151231257827"}, {u"K", u"123456789012345678"},
      {u"L", u"9007199254740993"}, {u"M", u"4.0078E1"}, {u"Ov", u"1e999"}, {u"Nu", nullptr}};
  // The numbers are stored as the lookup by number writes them: " 1".
  Table table{QStringLiteral("ATOMS"),
              {{QStringLiteral("ID"), ColumnType::Text, 8},
               {QStringLiteral("SYMBOL"), ColumnType::Text, 4},
               {QStringLiteral("WEIGHT"), ColumnType::Text, 64}},
              {}};
  int id = 1;
  for (const auto& [symbol, weight] : rows)
    table.rows.push_back({QStringLiteral(" %1").arg(id++), T(symbol),
                          weight ? T(weight) : Value(std::monostate{})});
  Atoms atoms(table);

  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) atoms.view().Refresh();  // a new generation reads the texts again
    id = 1;
    for (const auto& row : rows) {
      const char16_t* const symbol = row.first;
      const char16_t* const weight = row.second;
      SCOPED_TRACE(QString::fromUtf16(symbol).toStdString());
      const int16_t number = static_cast<int16_t>(id++);
      if (!weight) {
        EXPECT_ERROR(atoms.table().AtomicWeightBySymbol(symbol), ErrorCode::Database, NullWeight(atoms.view(), number));
        EXPECT_ERROR(atoms.table().AtomicWeightById(number), ErrorCode::Database, NullWeight(atoms.view(), number));
        continue;
      }
      std::optional<double> expected;
      try {
        expected = LeadingNumber(QString::fromUtf16(weight));
      } catch (const Error&) {
      }
      for (const auto& read : {std::function<double()>([&] { return atoms.table().AtomicWeightBySymbol(symbol); }),
                               std::function<double()>([&] { return atoms.table().AtomicWeightById(number); })}) {
        if (!expected) {
          try {
            read();
            ADD_FAILURE() << "no overflow";
          } catch (const Error& error) {
            EXPECT_EQ(error.code(), ErrorCode::Overflow);
          }
          continue;
        }
        const double value = read();
        EXPECT_EQ(std::memcmp(&value, &*expected, sizeof value), 0) << value << " " << *expected;
      }
    }
  }
}

TEST_F(ElementTableTest, LookupsByNumberWriteABlankOrASign) {
  const ElementTable& text = text_->table();
  EXPECT_EQ(text.SymbolById(1), QStringLiteral("H"));
  EXPECT_DOUBLE_EQ(text.AtomicWeightById(1), 1.008);
  EXPECT_EQ(text.SymbolById(-5), QStringLiteral("Q"));
  EXPECT_DOUBLE_EQ(text.AtomicWeightById(-5), -2.5);
  EXPECT_EQ(text.SymbolById(0), QStringLiteral("Z"));
  EXPECT_EQ(text.SymbolById(-32768), QStringLiteral("Mn"));
  // "7" is stored without the blank, so " 7" never finds it.
  EXPECT_EQ(text.SymbolById(7), QString());
  EXPECT_EQ(text.AtomicWeightById(7), 0);
}

TEST_F(ElementTableTest, FailedFindByNumberReadsNoField) {
  // The current record is left on a found record; a failed find must not
  // report that record's fields.
  DataControl& view = ordinary_->view();
  const ElementTable& table = ordinary_->table();
  ASSERT_EQ(table.FindElementSymbol(u"Co"), QStringLiteral("Co"));
  EXPECT_EQ(table.SymbolById(27), QString());  // numeric ID 27 reads "27", never " 27"
  EXPECT_EQ(table.AtomicWeightById(27), 0);
  EXPECT_EQ(table.SymbolById(999), QString());
  EXPECT_TRUE(view.NoMatch());
}

TEST(ElementTableClosed, EveryLookupRaisesNoElementTable) {
  DataControl closed;
  int calls = 0;
  ElementTable table([&]() -> DataControl& {
    ++calls;
    return closed;
  });
  const std::function<void()> lookups[] = {
      [&] { table.FindElementSymbol(u"H"); },
      [&] { table.AtomicWeightBySymbol(u"H"); },
      [&] { table.SymbolById(1); },
      [&] { table.AtomicWeightById(1); },
  };
  for (const auto& lookup : lookups) {
    try {
      lookup();
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ErrorCode::NoElementTable);
      EXPECT_STREQ(error.what(), "no element table is open");
    }
  }
  EXPECT_EQ(calls, 4);  // the view is asked for at every lookup
}

}  // namespace
}  // namespace pelorin
