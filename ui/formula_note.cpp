#include "ui/formula_note.h"

#include <QStringList>

namespace pelorin {

namespace {

constexpr int kMostRunsNamed = 4;
constexpr int kMostCharactersQuoted = 12;
constexpr std::size_t kMostHintsSaid = 3;

QString Quoted(const QString& run) {
  if (run.size() <= kMostCharactersQuoted) return u'「' + run + u'」';
  return u'「' + run.left(kMostCharactersQuoted) + QStringLiteral("…」");
}

}  // namespace

QString FormulaNote(const std::vector<SkippedRun>& runs, const std::vector<FormulaHint>& hints) {
  QStringList named;  // each distinct run once, in order
  for (const SkippedRun& run : runs)
    if (IsTellingRun(run) && !named.contains(run.text)) named << run.text;

  QString note;
  if (!named.isEmpty()) {
    for (qsizetype i = 0; i < named.size() && i < kMostRunsNamed; ++i) note += Quoted(named[i]);
    if (named.size() > kMostRunsNamed) note += QStringLiteral("など");
    note += QStringLiteral("は読み飛ばしました。");
  }
  const GeneralNumberForm numbers;
  for (std::size_t i = 0; i < hints.size() && i < kMostHintsSaid; ++i)
    note += HintSentence(hints[i], HintLanguage::Japanese, numbers);
  return note;
}

}  // namespace pelorin
