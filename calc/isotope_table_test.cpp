// The built-in isotope table against the element table it serves: every
// element has its isotopes, their compositions add up to 1, and their mean
// mass is the element's standard atomic weight.
#include "calc/isotope_table.h"

#include "data/csv_rows.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>

namespace pelorin {
namespace {

// elements.csv, read as the build reads it.
std::map<int, pelorin::csv::ElementRow> ElementsCsv() { return pelorin::csv::ReadElements(PELORIN_ELEMENTS_CSV); }

TEST(IsotopeTable, EveryElementHasItsIsotopesOfNaturalCompositionOrTheOneItsWeightNames) {
  const std::map<int, pelorin::csv::ElementRow> elements = ElementsCsv();
  ASSERT_EQ(elements.size(), 118u);
  for (const auto& [number, element] : elements) {
    const QString symbol = QString::fromStdString(element.symbol);
    const std::string where = element.symbol;
    const ElementIsotopes* isotopes = IsotopesOf(symbol);
    ASSERT_NE(isotopes, nullptr) << where;
    EXPECT_EQ(isotopes->symbol, symbol);
    EXPECT_EQ(isotopes->principal->atomicNumber, number);
    double composition = 0, mean = 0, abundances = 0;
    int lastMassNumber = 0;
    for (std::size_t i = 0; i < isotopes->isotopes.size(); ++i) {
      const IsotopeRow& row = isotopes->isotopes[i];
      EXPECT_GT(row.massNumber, lastMassNumber) << where << ": by mass number";
      lastMassNumber = row.massNumber;
      // A relative atomic mass lies within a quarter of a unit of the mass number.
      EXPECT_NEAR(row.mass, row.massNumber, 0.25) << where << row.massNumber;
      composition += row.composition;
      mean += isotopes->abundances[i] * row.mass;
      abundances += isotopes->abundances[i];
    }
    EXPECT_NEAR(abundances, 1, 1e-12);
    if (isotopes->principal->composition < 0) {
      // No natural composition: the one isotope whose mass number is the weight.
      ASSERT_EQ(isotopes->isotopes.size(), 1u) << where;
      EXPECT_EQ(isotopes->principal->massNumber, element.value) << where;
      continue;
    }
    EXPECT_NEAR(composition, 1, 1e-4) << where;
    EXPECT_NEAR(mean, element.value, element.value * 0.05 / 100) << where;
    for (std::size_t i = 0; i < isotopes->isotopes.size(); ++i)
      EXPECT_LE(isotopes->isotopes[i].composition, isotopes->principal->composition) << where;
  }
}

TEST(IsotopeTable, RowsAreThoseOfTheCsvInOrder) {
  const std::span<const IsotopeRow> rows = IsotopeRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(QStringView(rows.front().symbol), u"H");
  EXPECT_EQ(rows.front().mass, 1.007825031898);  // AME 2020, to its last published digit
  EXPECT_EQ(rows.front().composition, 0.999885);
  EXPECT_EQ(QStringView(rows.back().symbol), u"Og");
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_LE(rows[i - 1].atomicNumber, rows[i].atomicNumber) << i;
}

struct LookupCase {
  const char* name;
  const char16_t* symbol;
  const char16_t* found;  // null: none
  int principalMassNumber;
  std::size_t isotopes;
};

using IsotopeLookups = ::testing::TestWithParam<LookupCase>;

TEST_P(IsotopeLookups, MatchSymbolsAsTheElementTableDoes) {
  const LookupCase& c = GetParam();
  const ElementIsotopes* isotopes = IsotopesOf(QStringView(c.symbol));
  if (!c.found) {
    EXPECT_EQ(isotopes, nullptr);
    return;
  }
  ASSERT_NE(isotopes, nullptr);
  EXPECT_EQ(isotopes->symbol, QStringView(c.found));
  EXPECT_EQ(isotopes->principal->massNumber, c.principalMassNumber);
  EXPECT_EQ(isotopes->isotopes.size(), c.isotopes);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, IsotopeLookups,
    ::testing::Values(LookupCase{"Carbon", u"C", u"C", 12, 2}, LookupCase{"LowerCase", u"co", u"Co", 59, 1},
                      LookupCase{"UpperCase", u"CL", u"Cl", 35, 2},
                      // Hydrogen is its two natural isotopes; tritium is there only for T.
                      LookupCase{"Hydrogen", u"H", u"H", 1, 2}, LookupCase{"Deuterium", u"D", u"D", 2, 1},
                      LookupCase{"Tritium", u"t", u"T", 3, 1}, LookupCase{"Technetium", u"Tc", u"Tc", 97, 1},
                      LookupCase{"Tin", u"Sn", u"Sn", 120, 10}, LookupCase{"UsersOwnRow", u"Xx", nullptr, 0, 0},
                      LookupCase{"Empty", u"", nullptr, 0, 0}, LookupCase{"TooLong", u"Hooo", nullptr, 0, 0},
                      LookupCase{"NotALetter", u"H2", nullptr, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct NuclideCase {
  const char* name;
  const char16_t* symbol;
  int massNumber;
  bool found;
  bool stable;
};

using Nuclides = ::testing::TestWithParam<NuclideCase>;

// A label names any row of the table alone, radioactive ones too; stable is
// no decay observed, not a natural composition: potassium-40 and
// uranium-238 are in nature and decay.
TEST_P(Nuclides, AreTheTablesRowsAlone) {
  const NuclideCase& c = GetParam();
  const ElementIsotopes* nuclide = NuclideOf(QStringView(c.symbol), c.massNumber);
  ASSERT_EQ(nuclide != nullptr, c.found);
  if (!nuclide) return;
  ASSERT_EQ(nuclide->isotopes.size(), 1u);
  EXPECT_EQ(nuclide->principal->massNumber, c.massNumber);
  EXPECT_EQ(nuclide->abundances[0], 1.0);
  EXPECT_EQ(nuclide->principal->stable, c.stable);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Nuclides,
    ::testing::Values(NuclideCase{"Carbon13", u"C", 13, true, true}, NuclideCase{"Carbon14", u"C", 14, true, false},
                      NuclideCase{"AnyCase", u"cL", 37, true, true}, NuclideCase{"Deuterium", u"H", 2, true, true},
                      NuclideCase{"Tritium", u"H", 3, true, false}, NuclideCase{"Potassium40", u"K", 40, true, false},
                      NuclideCase{"Uranium235", u"U", 235, true, false},
                      NuclideCase{"Technetium", u"Tc", 97, true, false},
                      NuclideCase{"NoSuchNuclide", u"C", 99, false, false},
                      NuclideCase{"NoElement", u"Xx", 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsotopeTable, HeavyHydrogenIsPure) {
  const ElementIsotopes* d = IsotopesOf(u"D");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->principal->mass, 2.014101777844);
  EXPECT_EQ(d->abundances[0], 1);
  EXPECT_EQ(IsotopesOf(u"T")->principal->mass, 3.01604928132);
}

}  // namespace
}  // namespace pelorin
