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
    const QVariant answer = host::MethodAnswer(Composition(), rows);
    EXPECT_EQ(wire::SignatureOf(answer), QStringLiteral("a(sdd)"));
    EXPECT_EQ(answer.value<wire::StructureRows>().rows, rows);
  }
  const MethodDescription skipped{QStringLiteral("Skipped"),
                                  {{QStringLiteral("position"), FieldType::Int32},
                                   {QStringLiteral("text"), FieldType::Text}},
                                  2};
  EXPECT_EQ(wire::SignatureOf(host::MethodAnswer(skipped, {{6, QStringLiteral("・5")}})), QStringLiteral("a(is)"));
}

TEST(MethodRows, AValueTravelsBare) {
  const MethodDescription counted{QStringLiteral("CountedFormula"),
                                  {{QStringLiteral("formula"), FieldType::Text}},
                                  4,
                                  AnswerShape::Value};
  EXPECT_EQ(counted.Signature(), QStringLiteral("s"));
  const QVariant answer = host::MethodAnswer(counted, {{QStringLiteral("H2O")}});
  EXPECT_EQ(wire::SignatureOf(answer), QStringLiteral("s"));
  EXPECT_EQ(answer.toString(), QStringLiteral("H2O"));
}

TEST(MethodRows, AMethodsArgumentsAreItsInSignature) {
  const MethodDescription mass{QStringLiteral("MassToCharge"), {{QStringLiteral("massToCharge"), FieldType::Double}}, 5,
                               AnswerShape::Value, {{QStringLiteral("adduct"), FieldType::Text}}};
  EXPECT_EQ(mass.Signature(), QStringLiteral("d"));
  EXPECT_EQ(mass.InSignature(), QStringLiteral("s"));
  EXPECT_EQ(Composition().InSignature(), QString());
  const QVariant answer = host::MethodAnswer(mass, {{203.05}});
  EXPECT_EQ(wire::SignatureOf(answer), QStringLiteral("d"));
  EXPECT_EQ(answer.toDouble(), 203.05);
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
  const MethodDescription value{QStringLiteral("Value"), {{QStringLiteral("formula"), FieldType::Text}}, 4,
                                AnswerShape::Value};
  const Case cases[] = {
      {"TooFewFields", Composition(), {{QStringLiteral("H"), 2.0}}, ErrorCode::TypeMismatch,
       "Method Composition answered 2 fields in row 1, not 3"},
      {"WrongType", Composition(), {{QStringLiteral("H"), 2.0, 0.5}, {QStringLiteral("O"), QStringLiteral("1"), 0.5}},
       ErrorCode::TypeMismatch, "Method Composition answered QString for field amount of row 2"},
      {"NoField", none, {}, ErrorCode::Automation, "Method Nothing answers rows of no field"},
      {"ValueOfTwoRows", value, {{QStringLiteral("H")}, {QStringLiteral("O")}}, ErrorCode::TypeMismatch,
       "Method Value answers one value, not 2 rows of 1 fields"},
  };
  for (const Case& c : cases) {
    try {
      host::MethodAnswer(c.method, c.rows);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), c.code) << c.name;
      EXPECT_TRUE(error.message().startsWith(QLatin1String(c.says))) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace pelorin::automation
