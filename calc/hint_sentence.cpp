#include "calc/formula_hints.h"

#include "calc/hint_rules.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelorin {

namespace {

using calc_internal::AsciiOf;
using calc_internal::Group;
using calc_internal::kGroups;
using calc_internal::Width;

// What each kind of hint says, in both languages, from the hint's parts:
// {text} what was typed, {read} what the rules read of it, {name} the
// group's or the character's name, {suggestion} the text to type instead
// with its weight; and what it says where there is nothing to suggest.
struct HintWording {
  HintKind kind;
  std::u16string_view japanese;
  std::u16string_view english;
  std::u16string_view japaneseWithoutSuggestion;
  std::u16string_view englishWithoutSuggestion;
};

constexpr std::array<HintWording, 12> kWordings{{
    {HintKind::HydratePoint, u"「{text}」の「.」は小数点と読みました（水和物なら{suggestion}）。",
     u"'.' in {text} read as a decimal point; a hydrate is {suggestion}",
     u"「{text}」の「.」は小数点と読みました（水和物の区切りは「･」か「+」）。",
     u"'.' in {text} read as a decimal point; hydrates are separated by U+FF65 or +"},
    {HintKind::IsotopeLabel,
     u"「{text}」の{read}は係数と読みました（式量に同位体は書けません。精密な値は「[{text}]」と書けば標識と読みます）。",
     u"{read} in {text} read as a coefficient, not a mass number; the weight counts no isotope, and the exact "
     u"figures read a label written [{text}]",
     {}, {}},
    {HintKind::Deuterium, u"重水素「{text}」は元素表にありません（精密な値は水素2と読みます）。",
     u"{text} (deuterium) is not in the element table; the exact figures read it as hydrogen-2", {}, {}},
    {HintKind::Tritium, u"三重水素「{text}」は元素表にありません（精密な値は水素3と読みます）。",
     u"{text} (tritium) is not in the element table; the exact figures read it as hydrogen-3", {}, {}},
    {HintKind::GroupAbbreviation, u"「{text}」は{read}（{name}なら{suggestion}）。",
     u"{text} {read}; as {name} it is {suggestion}", u"「{text}」は{read}（{name}の略号は読みません）。",
     u"{text} {read}, not as {name}"},
    {HintKind::UnknownSymbol, u"元素表に「{text}」という元素はありません。",
     u"the element table has no element {text}", {}, {}},
    {HintKind::WidthForm, u"「{text}」は{name}です（半角なら{suggestion}）。",
     u"{text} is {name}; in ASCII it is {suggestion}", u"「{text}」は{name}です（半角で入力してください）。",
     u"{text} is {name}; type it in ASCII"},
    {HintKind::MiddleDot, u"「{text}」は{name}で区切りではありません（半角中黒「･」なら{suggestion}）。",
     u"{text} is {name}, no separator; with the halfwidth middle dot U+FF65 it is {suggestion}",
     u"「{text}」は{name}で区切りではありません（区切りは半角中黒「･」か「+」）。",
     u"{text} is {name}, no separator; the separators are U+FF65 and +"},
    {HintKind::RomanNumeral, u"「{text}」は酸化数ではなく{read}と読みました（酸化数は重さを変えません：{suggestion}）。",
     u"{text} read as {read}, not as an oxidation state, which changes no weight: {suggestion}",
     u"「{text}」は酸化数ではなく{read}と読みました。", u"{text} read as {read}, not as an oxidation state"},
    {HintKind::LowerCase, u"「{text}」は{read}と読みました（大文字なら{suggestion}）。",
     u"{text} read as {read}; in capitals it is {suggestion}", u"「{text}」は{read}と読みました。",
     u"{text} read as {read}"},
    {HintKind::Dash, u"「{text}」は区切りではなく、後ろも足しました（差し引く式は書けません）。",
     u"{text} is no separator: what follows it is added, and a loss cannot be written", {}, {}},
    {HintKind::IndefiniteCount, u"「{text}」は数ではなく{read}と読みました（数は数字で書きます）。",
     u"{text} is no number and was read as {read}; write the count in digits", {}, {}},
}};

// Each wording in pieces: the text before each {part}, and the part; found
// at compile time, so that a sentence is only copied together.
enum class Part : std::uint8_t { End, Text, Read, Name, Suggestion };
struct Piece {
  std::u16string_view before;
  Part part;
};
using Pieces = std::array<Piece, 5>;

constexpr Pieces Split(std::u16string_view wording) {
  Pieces pieces{};
  for (std::size_t n = 0, at = 0;; ++n) {
    if (n == pieces.size()) throw "a wording of at most four parts";
    const std::size_t open = wording.find(u'{', at);
    if (open == wording.npos) {
      pieces[n] = {wording.substr(at), Part::End};
      return pieces;
    }
    const std::size_t close = wording.find(u'}', open);
    if (close == wording.npos) throw "a part that ends";
    const std::u16string_view part = wording.substr(open + 1, close - open - 1);
    pieces[n] = {wording.substr(at, open - at), part == u"text"         ? Part::Text
                                                : part == u"read"       ? Part::Read
                                                : part == u"name"       ? Part::Name
                                                : part == u"suggestion" ? Part::Suggestion
                                                                        : throw "a known part"};
    at = close + 1;
  }
}

struct WordingPieces {
  Pieces japanese, english, japaneseWithoutSuggestion, englishWithoutSuggestion;
};

constexpr std::array<WordingPieces, kWordings.size()> kPieces = [] {
  std::array<WordingPieces, kWordings.size()> all{};
  for (std::size_t i = 0; i < kWordings.size(); ++i)
    all[i] = {Split(kWordings[i].japanese), Split(kWordings[i].english),
              Split(kWordings[i].japaneseWithoutSuggestion), Split(kWordings[i].englishWithoutSuggestion)};
  return all;
}();

// A quoted suggestion in the window stays short; the script's line says it whole.
constexpr qsizetype kMostSuggestionShown = 24;

QString WidthName(QStringView text, HintLanguage language) {
  const bool japanese = language == HintLanguage::Japanese;
  const std::optional<std::pair<char16_t, Width>> first = AsciiOf(text.front().unicode());
  switch (first ? first->second : Width::Full) {
    case Width::Subscript: return japanese ? QStringLiteral("下付き文字") : QStringLiteral("subscript");
    case Width::Superscript: return japanese ? QStringLiteral("上付き文字") : QStringLiteral("superscript");
    case Width::Full: break;
  }
  return japanese ? QStringLiteral("全角文字") : QStringLiteral("full-width");
}

// The English name is the code point, written into `code`.
QStringView DotName(QStringView text, HintLanguage language, char16_t (&code)[6]) {
  const bool katakana = text.front() == u'\u30FB';
  if (language == HintLanguage::Japanese) return katakana ? QStringView(u"全角の中黒") : QStringView(u"中黒に似た記号");
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const char16_t c = text.front().unicode();
  code[0] = u'U';
  code[1] = u'+';
  code[2] = kHex[c >> 12];
  code[3] = kHex[c >> 8 & 15];
  code[4] = kHex[c >> 4 & 15];
  code[5] = kHex[c & 15];
  return QStringView(code, std::size(code));
}

QString ReadPhrase(const FormulaHint& hint, HintLanguage language) {
  const bool japanese = language == HintLanguage::Japanese;
  if (hint.kind != HintKind::GroupAbbreviation) return hint.read;
  if (hint.read.isEmpty()) return japanese ? QStringLiteral("読み飛ばしました") : QStringLiteral("was skipped");
  if (hint.read == hint.text)
    return japanese ? QStringLiteral("元素記号と読みました") : QStringLiteral("was read as an element");
  return japanese ? QStringLiteral("「%1」と読みました").arg(hint.read) : QStringLiteral("was read as %1").arg(hint.read);
}

// What the exact figures read of a text with labels or a charge, and
// which ion a bare sign likely meant; no figure in parentheses, which are
// for the suggestions.
QString ChemistSentence(const FormulaHint& hint, HintLanguage language) {
  const bool japanese = language == HintLanguage::Japanese;
  QStringList parts;
  if (!hint.labels.isEmpty())
    parts << (japanese ? QStringLiteral("標識%1は核種の質量で").arg(hint.labels)
                       : QStringLiteral("the labels %1 at their nuclides' masses").arg(hint.labels));
  if (hint.charge != 0)
    parts << (japanese ? QStringLiteral("電荷%1は電子を数えて").arg(hint.read)
                       : QStringLiteral("the charge %1 with its electrons").arg(hint.read));
  QStringList figures;
  if (!std::isnan(hint.exactMass))
    figures << (japanese ? QStringLiteral("単同位体質量%1") : QStringLiteral("monoisotopic mass %1"))
                   .arg(hint.exactMass, 0, 'f', 6);
  figures << (japanese ? QStringLiteral("モル質量%1") : QStringLiteral("molar mass %1")).arg(hint.molarMass, 0, 'f', 3);
  QString sentence =
      japanese ? QStringLiteral("精密な値は「%1」を、%2読みます：%3。式量は規則どおりの読みです。")
                     .arg(hint.text, parts.join(u'、'), figures.join(u'、'))
               : QStringLiteral("the exact figures read %1 as a chemist means it, %2: %3; the weight keeps the "
                                "rules' reading")
                     .arg(hint.text, parts.join(QStringLiteral(" and ")), figures.join(QStringLiteral(", ")));
  if (!hint.ion.isEmpty())
    sentence += japanese ? QStringLiteral("イオン%1なら「%2」と書きます。").arg(hint.ion, hint.ionWritten)
                         : QStringLiteral("; for the ion %1 write %2").arg(hint.ion, hint.ionWritten);
  return sentence;
}

}  // namespace

QString HintSentence(const FormulaHint& hint, HintLanguage language, const GeneralNumberForm& numbers) {
  if (hint.kind == HintKind::ChemistReading) return ChemistSentence(hint, language);
  const bool japanese = language == HintLanguage::Japanese;
  const auto wordings = std::find_if(kWordings.begin(), kWordings.end(),
                                     [&](const HintWording& w) { return w.kind == hint.kind; });
  const bool plain = hint.suggestion.isEmpty() && !wordings->japaneseWithoutSuggestion.empty();
  const WordingPieces& split = kPieces[std::size_t(wordings - kWordings.begin())];
  const Pieces& wording = japanese ? (plain ? split.japaneseWithoutSuggestion : split.japanese)
                                   : (plain ? split.englishWithoutSuggestion : split.english);

  QString nameText;  // where the name is no literal
  QStringView name;
  char16_t code[6];
  if (hint.kind == HintKind::GroupAbbreviation) {
    const Group& group = kGroups[std::size_t(hint.group)];
    nameText = japanese ? QString::fromUtf16(group.japanese) : QString::fromLatin1(group.english);
    name = nameText;
  } else if (hint.kind == HintKind::WidthForm) {
    nameText = WidthName(hint.text, language);
    name = nameText;
  } else if (hint.kind == HintKind::MiddleDot) {
    name = DotName(hint.text, language, code);
  }
  const QString read = ReadPhrase(hint, language);

  // The suggestion with its weight, in pieces; the weight's digits widened
  // in place where they are ASCII, as with the decimal point of most locales.
  QString weightText;
  char16_t weightUnits[GeneralNumberForm::kMostBytes];
  std::array<QStringView, 4> suggestion{};
  if (!hint.suggestion.isEmpty()) {
    const GeneralNumberForm::Text digits = numbers.Write(*hint.suggestedWeight, 15);
    const std::string_view bytes = digits.view();
    QStringView weight;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      std::copy(bytes.begin(), bytes.end(), weightUnits);
      weight = QStringView(weightUnits, qsizetype(bytes.size()));
    } else {
      weightText = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
      weight = weightText;
    }
    if (japanese) {
      const bool cut = hint.suggestion.size() > kMostSuggestionShown;
      suggestion = {u"「", QStringView(hint.suggestion).first(cut ? kMostSuggestionShown : hint.suggestion.size()),
                    cut ? u"…」、" : u"」、", weight};
    } else {
      suggestion = {hint.suggestion, u" (", weight, u")"};
    }
  }

  // The wording's {parts} filled in, the parts' own text taken as it
  // stands, and copied into a sentence of their size: a replace for each
  // part cost ten times more.
  QVarLengthArray<QStringView, 16> pieces;
  for (const Piece& piece : wording) {
    pieces.append(QStringView(piece.before));
    if (piece.part == Part::End) break;
    switch (piece.part) {
      case Part::Text: pieces.append(hint.text); break;
      case Part::Read: pieces.append(read); break;
      case Part::Name: pieces.append(name); break;
      default: pieces.append(suggestion.data(), qsizetype(suggestion.size())); break;
    }
  }
  qsizetype size = 0;
  for (const QStringView piece : pieces) size += piece.size();
  QString sentence(size, Qt::Uninitialized);
  QChar* out = sentence.data();
  for (const QStringView piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
  return sentence;
}

bool IsTellingRun(const SkippedRun& run) {
  return std::any_of(run.text.begin(), run.text.end(), [](QChar c) { return !c.isSpace(); });
}

}  // namespace pelorin
