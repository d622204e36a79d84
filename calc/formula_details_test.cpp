// What the one parse reads besides the weight, where the weighing entry's
// cases (weighing_test.cpp) do not reach: nesting deeper than a case shows.
#include "calc/formula_details.h"

#include "calc/formula_weight.h"
#include "elements/element_table.h"
#include "elements/testing/ordinary_atoms.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(FormulaDetails, DeepNestingKeepsOnePartPerElement) {
  // 8,000 levels round one H2O, the outermost doubling it: every close
  // merges the parts of its group, so the amounts come out whole.
  fixtures::OrdinaryAtomsFile atoms;
  QString text = QStringLiteral("(").repeated(8000) + QStringLiteral("H2O") +
                 QStringLiteral(")").repeated(7999) + QStringLiteral(")2");
  const FormulaDetails details = FormulaWeightDetails(text, atoms.table());
  ASSERT_EQ(details.composition.size(), 2u);
  EXPECT_EQ(details.composition[0].amount, 4);
  EXPECT_EQ(details.composition[1].amount, 2);
}

}  // namespace
}  // namespace pelorin
