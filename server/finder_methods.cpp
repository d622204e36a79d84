#include "server/finder_methods.h"

#include "calc/weighing.h"

namespace pelorin {

namespace {

using automation::FieldType;
using Rows = std::vector<QVariantList>;

constexpr uint32_t kFindFormulasId = 0x60050001;
constexpr uint32_t kFitAnalysisId = 0x60050002;

[[noreturn]] void Refuse(const QString& why) { throw Error(ErrorCode::BadQuery, why); }

Rows FindFormulasRows(const QVariantList& arguments) {
  FormulaQuery query;
  query.mz = arguments.value(0).toDouble();
  const QString adduct = arguments.value(1).toString();
  if (!adduct.isEmpty()) query.adduct = ParseAdduct(adduct);
  query.ppm = arguments.value(2).toDouble();
  const QString elements = arguments.value(3).toString();
  if (!elements.trimmed().isEmpty()) query.ranges = ParseElementRanges(elements);
  query.peaks = ParsePeaks(arguments.value(4).toString());
  query.rules = arguments.value(5).toInt() != 0;
  const int top = arguments.value(6).toInt();
  if (top < 0) Refuse(QStringLiteral("FindFormulas: top is a count of 0 or more, not %1").arg(top));
  const FormulaSearch search = FindFormulas(query);
  // A bus client cannot be told of candidates and a stop at once: the stop
  // is the answer, so that no partial list passes for all.
  if (search.end != SearchEnd::Complete) Refuse(SearchEndText(search.end, query));
  Rows rows;
  for (const FormulaCandidate& c : search.candidates) {
    if (top > 0 && rows.size() == std::size_t(top)) break;
    rows.push_back({HillFormula(c.formula), c.mz, c.ppm, c.rdbe, c.score});
  }
  return rows;
}

Rows FitAnalysisRows(const QVariantList& arguments, const ElementTable& table) {
  const AtomicWeightOf weightOf = WeightsOf(table);
  const std::vector<FoundPercent> found = ParseFoundPercentages(arguments.value(0).toString(), weightOf);
  const QString formula = arguments.value(1).toString();
  std::vector<AnalysisFit> fits;
  if (formula.trimmed().isEmpty()) {
    const QString elements = arguments.value(3).toString();
    AnalysisSearch search =
        SearchAnalysis(found, ParseElementRanges(elements.trimmed().isEmpty() ? DefaultElementRanges() : elements), weightOf);
    if (search.stopped) Refuse(QStringLiteral("FitAnalysis: the search stopped at its bounds; narrow the elements' ranges"));
    fits = std::move(search.fits);
  } else {
    fits = FitAnalysis(found, ReadAnalysisFormula(formula, table, QStringLiteral("formula")),
                       ReadSolvents(arguments.value(2).toString(), table));
  }
  Rows rows;
  for (const AnalysisFit& fit : fits) rows.push_back({fit.formula, fit.largest, fit.sumOfSquares, AnalysisLine(fit, found)});
  return rows;
}

}  // namespace

automation::MethodInterface FinderInterface() {
  return {QStringLiteral("ChemicalSubstance.Finder"),
          {{QStringLiteral("FindFormulas"),
            {{QStringLiteral("formula"), FieldType::Text},
             {QStringLiteral("massToCharge"), FieldType::Double},
             {QStringLiteral("ppm"), FieldType::Double},
             {QStringLiteral("rdbe"), FieldType::Double},
             {QStringLiteral("score"), FieldType::Double}},
            kFindFormulasId,
            automation::AnswerShape::Rows,
            {{QStringLiteral("mz"), FieldType::Double},
             {QStringLiteral("adduct"), FieldType::Text},
             {QStringLiteral("ppm"), FieldType::Double},
             {QStringLiteral("elements"), FieldType::Text},
             {QStringLiteral("peaks"), FieldType::Text},
             {QStringLiteral("rules"), FieldType::Int32},
             {QStringLiteral("top"), FieldType::Int32}}},
           {QStringLiteral("FitAnalysis"),
            {{QStringLiteral("formula"), FieldType::Text},
             {QStringLiteral("largest"), FieldType::Double},
             {QStringLiteral("sumOfSquares"), FieldType::Double},
             {QStringLiteral("calcd"), FieldType::Text}},
            kFitAnalysisId,
            automation::AnswerShape::Rows,
            {{QStringLiteral("found"), FieldType::Text},
             {QStringLiteral("formula"), FieldType::Text},
             {QStringLiteral("solvents"), FieldType::Text},
             {QStringLiteral("elements"), FieldType::Text}}}}};
}

std::optional<Rows> CallFinderMethod(const automation::MethodDescription& method, const QVariantList& arguments,
                                     const ElementTable& table) {
  switch (method.id) {
    case kFindFormulasId: return FindFormulasRows(arguments);
    case kFitAnalysisId: return FitAnalysisRows(arguments, table);
  }
  return std::nullopt;
}

}  // namespace pelorin
