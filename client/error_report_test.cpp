#include "client/error_report.h"

#include "platform/core/error.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelorin {
namespace {

struct Case {
  const char* name;
  ErrorCode code;
  const char* message;  // as the server or the bus gives it
  const char16_t* sentence;
};

// Each message is the detail; the sentence is what the user is told.
const Case kCases[] = {
    {"Overflow", ErrorCode::Overflow, "Overflow: a count exceeds 32767",
     u"化学式の数が大きすぎるか化学式が長すぎるため、サーバーは分子量を計算できませんでした。"},
    {"NoElementTable", ErrorCode::NoElementTable, "No element table is open",
     u"サーバーが元素表のデータベースファイルを開いていないため、分子量を計算できませんでした。"},
    {"Database", ErrorCode::Database, "Cannot read table ATOMS of /tmp/a.mdb",
     u"サーバーが元素表のデータベースファイルを読み取れなかったため、分子量を計算できませんでした。"},
    {"TypeMismatch", ErrorCode::TypeMismatch, "Type mismatch: Weight answered QString, not a number",
     u"サーバーとの間で受け渡した値の型が合いませんでした。"},
    {"ServiceUnknown", ErrorCode::Automation,
     "org.freedesktop.DBus.Error.ServiceUnknown: The name Pelorin.ChemicalSubstance was not provided by any "
     ".service files",
     u"サーバー Pelorin.ChemicalSubstance が見つかりません。chemical がインストールされていないか、登録されていません。"},
    {"SpawnFailed", ErrorCode::Automation, "org.freedesktop.DBus.Error.Spawn.ChildExited: Process exited with status 1",
     u"サーバー chemical を起動できませんでした。"},
    {"NoReply", ErrorCode::Automation, "org.freedesktop.DBus.Error.NoReply: Remote peer disconnected",
     u"サーバーが応答しませんでした。"},
    {"NoBus", ErrorCode::Automation, "Cannot connect to the session bus: Not connected to D-Bus server",
     u"セッションバスに接続できないため、サーバーを呼び出せません。"},
    {"OtherAutomation", ErrorCode::Automation, "org.example.Error.Strange: something",
     u"サーバー Pelorin.ChemicalSubstance の呼び出しに失敗しました。"},
};

class ErrorReportTest : public testing::TestWithParam<Case> {};

TEST_P(ErrorReportTest, SaysInJapaneseWhatFailedWithTheMessageAsDetail) {
  const Case& c = GetParam();
  const ErrorReport report = ReportFor(Error(c.code, QString::fromUtf8(c.message)));
  EXPECT_EQ(report.sentence.toStdString(), QString::fromUtf16(c.sentence).toStdString());
  EXPECT_EQ(report.detail.toStdString(), c.message);
}

INSTANTIATE_TEST_SUITE_P(ByErrorName, ErrorReportTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorReport, AnyOtherFailureIsReportedWithItsOwnMessage) {
  const ErrorReport report = ReportFor(std::runtime_error("bad_alloc somewhere"));
  EXPECT_EQ(report.sentence.toStdString(),
            QString::fromUtf16(u"サーバー Pelorin.ChemicalSubstance の呼び出しに失敗しました。").toStdString());
  EXPECT_EQ(report.detail.toStdString(), "bad_alloc somewhere");
}

}  // namespace
}  // namespace pelorin
