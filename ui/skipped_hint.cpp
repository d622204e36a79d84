#include "ui/skipped_hint.h"

#include <QStringList>

#include <optional>

namespace pelorin {

namespace {

constexpr int kMostRunsNamed = 4;
constexpr int kMostCharactersQuoted = 12;

// Dots that look like the hydrate separator "･" (U+FF65) and are not it:
// the katakana middle dot an input method gives, and those of other scripts.
bool IsDotLookAlike(char16_t c) {
  return c == u'\u30FB' || c == u'\u00B7' || c == u'\u2022' || c == u'\u2219' || c == u'\u22C5' ||
         c == u'\u2027' || c == u'\u0387';
}

// The ASCII character that a full-width form, a subscript or a superscript
// stands for: "Ｈ" for H, "₂" for 2.
std::optional<char16_t> AsciiOf(char16_t c) {
  if (c >= u'\uFF01' && c <= u'\uFF5E') return char16_t(c - 0xFEE0);
  if (c >= u'\u2080' && c <= u'\u2089') return char16_t(u'0' + (c - 0x2080));
  if (c >= u'\u2074' && c <= u'\u2079') return char16_t(u'0' + (c - 0x2070));
  switch (c) {
    case u'\u2070': return u'0';
    case u'\u00B9': return u'1';
    case u'\u00B2': return u'2';
    case u'\u00B3': return u'3';
    case u'\u208A': return u'+';
    case u'\u208D': return u'(';
    case u'\u208E': return u')';
    default: return std::nullopt;
  }
}

QString Quoted(const QString& run) {
  if (run.size() <= kMostCharactersQuoted) return u'「' + run + u'」';
  return u'「' + run.left(kMostCharactersQuoted) + QStringLiteral("…」");
}

bool OnlyWhiteSpace(const QString& run) {
  for (QChar c : run)
    if (!c.isSpace()) return false;
  return true;
}

}  // namespace

QString SkippedHint(const std::vector<SkippedRun>& runs) {
  QStringList named;     // each distinct run once, in order
  bool dots = false;     // a look-alike of the hydrate separator
  QStringList retyped;   // 「Ｈ２Ｏ」は「H2O」
  for (const SkippedRun& run : runs) {
    if (OnlyWhiteSpace(run.text) || named.contains(run.text)) continue;
    named << run.text;
    QString ascii;
    bool lookAlike = false;
    for (QChar c : run.text) {
      if (IsDotLookAlike(c.unicode())) {
        dots = true;
        ascii += u'･';
      } else if (const std::optional<char16_t> plain = AsciiOf(c.unicode())) {
        lookAlike = true;
        ascii += QChar(*plain);
      } else {
        ascii += c;
      }
    }
    if (lookAlike) retyped << Quoted(run.text) + QStringLiteral("は") + Quoted(ascii);
  }
  if (named.isEmpty()) return QString();

  QString hint;
  for (qsizetype i = 0; i < named.size() && i < kMostRunsNamed; ++i) hint += Quoted(named[i]);
  if (named.size() > kMostRunsNamed) hint += QStringLiteral("など");
  hint += QStringLiteral("は読み飛ばしました。");
  if (dots) hint += QStringLiteral("水和物の区切りは「･」か「+」です。");
  if (!retyped.isEmpty()) hint += retyped.mid(0, kMostRunsNamed).join(u'、') + QStringLiteral("と入力してください。");
  return hint;
}

}  // namespace pelorin
