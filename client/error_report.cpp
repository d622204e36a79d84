#include "client/error_report.h"

#include "platform/core/error.h"

#include <QLatin1StringView>

namespace pelorin {

namespace {

// Errors that the server or the automation host raise, by their code.
struct CodeSentence {
  ErrorCode code;
  const char16_t* sentence;
};
constexpr CodeSentence kByCode[] = {
    {ErrorCode::Overflow, u"化学式の数が大きすぎるか化学式が長すぎるため、サーバーは分子量を計算できませんでした。"},
    {ErrorCode::NoElementTable, u"サーバーが元素表のデータベースファイルを開いていないため、分子量を計算できませんでした。"},
    {ErrorCode::Database, u"サーバーが元素表のデータベースファイルを読み取れなかったため、分子量を計算できませんでした。"},
    {ErrorCode::Settings, u"サーバーがデータベースファイルの場所を設定に保存できませんでした。"},
    {ErrorCode::UnknownMember, u"サーバーのオブジェクトに、呼び出したメンバーがありません。"},
    {ErrorCode::TypeMismatch, u"サーバーとの間で受け渡した値の型が合いませんでした。"},
    {ErrorCode::ReadOnly, u"サーバーのオブジェクトの読み取り専用のメンバーに書き込もうとしました。"},
    {ErrorCode::NotOwner, u"サーバーのオブジェクトを、作成したのとは別の接続から呼び出しました。"},
    {ErrorCode::NoSuchObject, u"サーバーのオブジェクトがもうありません。"},
};

// Failures of the bus and of the server's start come as Automation errors
// whose message begins with the bus's error name, or with what the client
// could not do.
struct BusSentence {
  const char* messageStart;
  const char16_t* sentence;
};
constexpr char16_t kNoServer[] =
    u"サーバー Pelorin.ChemicalSubstance が見つかりません。chemical がインストールされていないか、登録されていません。";
constexpr char16_t kNoAnswer[] = u"サーバーが応答しませんでした。";
constexpr BusSentence kByBusError[] = {
    {"Cannot connect to the session bus", u"セッションバスに接続できないため、サーバーを呼び出せません。"},
    {"org.freedesktop.DBus.Error.ServiceUnknown", kNoServer},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", kNoServer},
    {"org.freedesktop.DBus.Error.Spawn.", u"サーバー chemical を起動できませんでした。"},
    {"org.freedesktop.DBus.Error.NoReply", kNoAnswer},
    {"org.freedesktop.DBus.Error.Timeout", kNoAnswer},
    {"No answer to ", kNoAnswer},
    {"org.freedesktop.DBus.Error.Disconnected", u"セッションバスとの接続が切れました。"},
};

constexpr char16_t kOther[] = u"サーバー Pelorin.ChemicalSubstance の呼び出しに失敗しました。";

const char16_t* SentenceFor(const Error& error) {
  for (const CodeSentence& row : kByCode)
    if (row.code == error.code()) return row.sentence;
  const QString message = error.message();
  for (const BusSentence& row : kByBusError)
    if (message.startsWith(QLatin1StringView(row.messageStart))) return row.sentence;
  return kOther;
}

}  // namespace

ErrorReport ReportFor(const std::exception& error) {
  const auto* ours = dynamic_cast<const Error*>(&error);
  return {QString::fromUtf16(ours ? SentenceFor(*ours) : kOther), QString::fromUtf8(error.what())};
}

}  // namespace pelorin
