// A method's rows on their way to the wire: the shape the description
// gives, and a clear error where the object answers another.
#include "platform/automation/host/method_rows.h"

#include "platform/automation/wire/bus_message.h"

#include "platform/core/error.h"

#include <gtest/gtest.h>

namespace pelorin::automation {
namespace {

MethodDescription Composition() {
  return {QStringLiteral("Composition"),
          {{QStringLiteral("symbol"), FieldType::Text},
           {QStringLiteral("amount"), FieldType::Double},
           {QStringLiteral("massFraction"), FieldType::Double}},
          1};
}

TEST(MethodRows, SendsAnArrayOfTheDescribedStructures) {
  for (const std::vector<QVariantList>& rows :
       {std::vector<QVariantList>{}, {{QStringLiteral("H"), 2.0, 0.1}, {QStringLiteral("O"), 1.0, 0.9}}}) {
    const QVariant answer = wire::MethodAnswer(Composition(), rows);
    EXPECT_EQ(wire::SignatureOf(answer), QStringLiteral("a(sdd)"));
    EXPECT_EQ(answer.value<wire::StructureRows>().rows, rows);
  }
  const MethodDescription skipped{QStringLiteral("Skipped"),
                                  {{QStringLiteral("position"), FieldType::Int32},
                                   {QStringLiteral("text"), FieldType::Text}},
                                  2};
  EXPECT_EQ(wire::SignatureOf(wire::MethodAnswer(skipped, {{6, QStringLiteral("・5")}})), QStringLiteral("a(is)"));
}

MethodDescription Uncertainty() {
  return {QStringLiteral("WeightUncertainty"), {{QStringLiteral("standardUncertainty"), FieldType::Double}}, 4, true};
}

TEST(MethodRows, AMethodOfOneValueSendsItAlone) {
  EXPECT_EQ(Uncertainty().Signature(), QStringLiteral("d"));
  const QVariant answer = wire::MethodAnswer(Uncertainty(), {{2.6e-4}});
  EXPECT_EQ(wire::SignatureOf(answer), QStringLiteral("d"));
  EXPECT_EQ(answer, QVariant(2.6e-4));
}

TEST(MethodRows, ARowOfAnotherShapeIsAnError) {
  struct Case {
    const char* name;
    MethodDescription method;
    std::vector<QVariantList> rows;
    ErrorCode code;
    const char* says;
  };
  const MethodDescription none{QStringLiteral("Nothing"), {}, 3};
  const Case cases[] = {
      {"TooFewFields", Composition(), {{QStringLiteral("H"), 2.0}}, ErrorCode::TypeMismatch,
       "Method Composition answered 2 fields in row 1, not 3"},
      {"WrongType", Composition(), {{QStringLiteral("H"), 2.0, 0.5}, {QStringLiteral("O"), QStringLiteral("1"), 0.5}},
       ErrorCode::TypeMismatch, "Method Composition answered QString for field amount of row 2"},
      {"NoField", none, {}, ErrorCode::Automation, "Method Nothing answers rows of no field"},
      {"NoValue", Uncertainty(), {}, ErrorCode::TypeMismatch, "Method WeightUncertainty answered 0 rows, not one value"},
      {"TwoValues", Uncertainty(), {{1.0}, {2.0}}, ErrorCode::TypeMismatch,
       "Method WeightUncertainty answered 2 rows, not one value"},
  };
  for (const Case& c : cases) {
    try {
      wire::MethodAnswer(c.method, c.rows);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), c.code) << c.name;
      EXPECT_TRUE(error.message().startsWith(QLatin1String(c.says))) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace pelorin::automation
