// Values through a real libdbus message: what the server writes reads back
// as the QVariants QtDBus gives for the same types, and what it cannot
// write is refused before anything is written.
#include "platform/automation/wire/bus_message.h"

#include "platform/automation/host/method_rows.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

namespace pelorin::automation {
namespace {

using wire::Message;

Message CallWith(const QVariantList& arguments) {
  return Message::MethodCall(QStringLiteral("org.example.Peer"), QStringLiteral("/a/b"),
                             QStringLiteral("org.example.Interface"), QStringLiteral("Member"), arguments);
}

TEST(BusMessage, ValuesReadBackAsTheyWereWritten) {
  const QVariant nested = QVariant::fromValue(wire::Variant{QVariant::fromValue(wire::Variant{QStringLiteral("H2O")})});
  const QVariantList written{QStringLiteral("CuSO4・5H2O"),
                             18.015,
                             -7,
                             7u,
                             true,
                             QVariant::fromValue(qlonglong(1) << 40),
                             QVariant::fromValue(wire::ObjectPath{QStringLiteral("/exported/1")}),
                             QStringList{QStringLiteral("a"), QStringLiteral("b")},
                             nested};
  const Message call = CallWith(written);
  EXPECT_EQ(call.Signature(), QStringLiteral("sdiubxoasv"));
  const QVariantList& read = call.Arguments();
  ASSERT_EQ(read.size(), written.size());
  for (qsizetype i = 0; i + 1 < written.size(); ++i) EXPECT_EQ(read[i], written[i]) << "argument " << i;
  const QVariant inner = read.last().value<wire::Variant>().value;
  EXPECT_EQ(inner.value<wire::Variant>().value, QVariant(QStringLiteral("H2O")));
  EXPECT_EQ(call.Sender(), QString());
  EXPECT_EQ(call.Path(), QStringLiteral("/a/b"));
  EXPECT_EQ(call.Member(), QStringLiteral("Member"));
}

TEST(BusMessage, ContainersItDoesNotReadAreKnownByTheirSignature) {
  QVariantMap map;
  map.insert(QStringLiteral("weight"), 18.015);
  const MethodDescription composition{
      QStringLiteral("Composition"),
      {{QStringLiteral("symbol"), FieldType::Text}, {QStringLiteral("amount"), FieldType::Double}},
      1};
  const Message call =
      CallWith({map, host::MethodAnswer(composition, {{QStringLiteral("H"), 2.0}, {QStringLiteral("O"), 1.0}})});
  EXPECT_EQ(call.Signature(), QStringLiteral("a{sv}a(sd)"));
  ASSERT_EQ(call.Arguments().size(), 2);
  EXPECT_EQ(call.Arguments()[0].value<wire::UnreadValue>().signature, QStringLiteral("a{sv}"));
  EXPECT_EQ(call.Arguments()[1].value<wire::UnreadValue>().signature, QStringLiteral("a(sd)"));
}

TEST(BusMessage, AValueOfATypeItDoesNotWriteIsRefused) {
  for (const QVariant& value : {QVariant(), QVariant(3.5f), QVariant::fromValue(wire::Variant{QVariant(QDate(2026, 12, 20))})}) {
    try {
      CallWith({QStringLiteral("first"), value});
      ADD_FAILURE() << "no error for " << value.typeName();
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Automation);
      EXPECT_TRUE(e.message().startsWith(QLatin1String("Cannot send a value of type"))) << e.what();
    }
  }
}

// libdbus would abort the process on any of these.
TEST(BusMessage, AMalformedNamePathOrSignatureIsRefusedAsAnError) {
  const struct {
    const char* name;
    std::function<void()> make;
    const char* message;
  } rows[] = {
      {"bus name", [] { Message::MethodCall(QStringLiteral("not a name"), QStringLiteral("/"), QString(), QStringLiteral("M")); },
       "'not a name' is not a valid D-Bus bus name"},
      {"path", [] { Message::MethodCall(QString(), QStringLiteral("objects/1"), QString(), QStringLiteral("M")); },
       "'objects/1' is not a valid D-Bus object path"},
      {"interface", [] { Message::MethodCall(QString(), QStringLiteral("/"), QStringLiteral("Pelorin"), QStringLiteral("M")); },
       "'Pelorin' is not a valid D-Bus interface name"},
      {"member", [] { Message::MethodCall(QString(), QStringLiteral("/"), QString(), QStringLiteral("Get.All")); },
       "'Get.All' is not a valid D-Bus member name"},
      {"empty path argument", [] { CallWith({QVariant::fromValue(wire::ObjectPath{})}); },
       "'' is not a valid D-Bus object path"},
      {"rows of a field type it does not write",
       [] { CallWith({QVariant::fromValue(wire::StructureRows{QStringLiteral("a(sx)"), {}})}); },
       "Rows of 'a(sx)' are not an array of structures of s, d and i fields"},
  };
  for (const auto& row : rows) {
    try {
      row.make();
      ADD_FAILURE() << row.name << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Automation) << row.name;
      EXPECT_EQ(e.message(), QString::fromLatin1(row.message)) << row.name;
    }
  }
}

TEST(BusMessage, AnErrorAnswerStandsForItsErrorWithItsText) {
  const Message ours = Message::LocalError(QStringLiteral("Pelorin.Automation.Error.ReadOnly"),
                                           QStringLiteral("Member Weight is read-only"));
  EXPECT_TRUE(ours.IsError());
  EXPECT_EQ(wire::ErrorFromReply(ours).code(), ErrorCode::ReadOnly);
  EXPECT_EQ(wire::ErrorFromReply(ours).message(), QStringLiteral("Member Weight is read-only"));
  const Error foreign = wire::ErrorFromReply(
      Message::LocalError(QStringLiteral("org.freedesktop.DBus.Error.NoReply"), QStringLiteral("No answer came")));
  EXPECT_EQ(foreign.code(), ErrorCode::Automation);
  EXPECT_EQ(foreign.message(), QStringLiteral("org.freedesktop.DBus.Error.NoReply: No answer came"));
}

}  // namespace
}  // namespace pelorin::automation
