#include "ui/bench_texts.h"

namespace pelorin {

namespace {

struct Said {
  const char* english;  // a piece of the message that tells the reason
  const char* japanese;
};

constexpr Said kReasons[] = {
    {"is no unit of", "単位が分かりません (mg、mmol、M、mL、g/mL などで書きます)"},
    {"the decimal point is written", "小数点は「.」で書きます (2.5 g のように)"},
    {"has no unit", "単位を付けてください (250 mg のように)"},
    {"does not start with a number", "数値を書いてください (250 mg のように)"},
    {"must be above 0", "0 より大きい量を入れてください"},
    {"must be a ", "この欄には別の種類の量が入ります"},
    {"A volume gives an amount only with a density or a molarity",
     "体積には密度かモル濃度を添えてください"},
    {"a volume gives an amount only with a density or a molarity", "体積には密度かモル濃度を添えてください"},
    {"A molarity gives an amount only with a volume", "モル濃度には体積を添えてください"},
    {"ways to one amount", "質量・物質量・モル濃度のうち一つだけを入れてください"},
    {"give one of the mass, the amount and the volume", "質量・物質量・体積のうち一つだけを入れてください"},
    {"Give a mass, an amount", "質量・物質量・モル濃度と体積・体積と密度のどれかを入れてください"},
    {"the reference needs", "基準にする試薬の質量・物質量・体積を入れてください"},
    {"is not read in full", "化学式に読めない文字があります"},
    {"weighs nothing", "化学式に元素がありません"},
    {"appears only among the", "片側にしかない元素があるため、釣り合わせられません"},
    {"No coefficients balance", "どの係数でも釣り合いません"},
    {"independent ways", "釣り合わせ方が一通りに決まりません (二つ以上の反応が混ざっています)"},
    {"would have to be on the other side", "反対側にあるべき物質があります"},
    {"takes no part", "反応にかかわらない物質があります"},
    {"has no \"=\" or", "反応式には = か → を入れてください"},
    {"hold an empty species", "+ と + の間に化学式がありません"},
    {"has no reactants", "矢印の左に化学式を入れてください"},
    {"has no products", "矢印の右に化学式を入れてください"},
    {"arrows; it needs one", "矢印 (= か →) は一つだけにしてください"},
    {"could be a count or a charge", "電荷は ^ の後ろに書いてください (Fe^3+ のように)"},
    {"must both be molar or both by mass", "C1 と C2 は同じ種類の濃度 (M どうし、g/L どうし) にしてください"},
    {"would concentrate the solution", "薄めた後の濃度が元より高くなっています"},
    {"check the density", "密度を確かめてください"},
};

}  // namespace

QString BenchErrorText(const Error& error) {
  const QString message = error.message();
  for (const Said& said : kReasons)
    if (message.contains(QLatin1String(said.english))) return QString::fromUtf8(said.japanese);
  if (error.code() == ErrorCode::BadEquation) return QStringLiteral("この反応式は釣り合わせられません");
  return QStringLiteral("計算できません");
}

QString BenchFigureName(const QString& name) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"amount", "物質量"},          {"mass", "質量"},
      {"entities", "粒子数"},        {"volume", "体積"},
      {"molarity", "モル濃度"},      {"mass fraction", "質量分率"},
      {"ppm", "ppm"},                {"anhydrous mass", "無水物の質量"},
      {"anhydrous fraction", "無水物の割合"},
  };
  for (const auto& [english, japanese] : kNames)
    if (name == QLatin1String(english)) return QString::fromUtf8(japanese);
  return name;
}

}  // namespace pelorin
