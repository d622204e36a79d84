// The finder over arbitrary text: element ranges, an m/z and peaks, and an
// analysis's percentages, each line of the input one of them. Every refusal
// is our Error; a search stays within its bounds, and what it finds keeps
// the promises the finder makes (within the window and the ranges, best
// first).
#include "calc/elemental_analysis.h"
#include "calc/formula_finder.h"
#include "platform/core/error.h"

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace pelorin;

namespace {

// Each element's weight from its isotopes, for the analysis without a table.
double WeightOf(QStringView symbol) {
  const ElementIsotopes* element = IsotopesOf(symbol);
  if (!element || element->symbol.size() != symbol.size()) return 0;
  double weight = 0;
  for (std::size_t i = 0; i < element->isotopes.size(); ++i) weight += element->abundances[i] * element->isotopes[i].mass;
  return weight;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

template <typename Work>
void Refusable(Work work) {
  try {
    work();
  } catch (const Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList lines =
      QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
  const QString ranges = lines.value(0), mz = lines.value(1), peaks = lines.value(2), found = lines.value(3);
  Refusable([&] {
    FormulaQuery query;
    query.ranges = ParseElementRanges(ranges);
    query.mz = mz.toDouble();
    query.peaks = ParsePeaks(peaks);
    query.rules = size % 2 == 0;
    query.mostCandidates = 200;
    query.mostTime = std::chrono::milliseconds(20);
    const FormulaSearch search = FindFormulas(query);
    Check(search.end != SearchEnd::Complete || search.candidates.size() < query.mostCandidates);
    for (std::size_t i = 0; i < search.candidates.size(); ++i) {
      const FormulaCandidate& c = search.candidates[i];
      Check(std::abs(c.ppm) <= query.ppm + 1e-9);
      Check(c.score >= 0 && c.score <= 1);
      if (i > 0) Check(search.candidates[i - 1].score >= c.score);
      for (const IsotopeAmount& part : c.formula) {
        bool within = false;
        for (const ElementRange& range : query.ranges)
          if (IsotopesOf(range.symbol) == part.element)
            within = part.amount >= range.minimum && part.amount <= range.maximum;
        Check(within);
      }
    }
  });
  Refusable([&] {
    const std::vector<FoundPercent> percentages = ParseFoundPercentages(found, WeightOf);
    const AnalysisSearch search = SearchAnalysis(percentages, ParseElementRanges(ranges), WeightOf, size % 3 == 0, 100,
                                                 std::chrono::milliseconds(20));
    for (const AnalysisFit& fit : search.fits) Check(fit.accepted && fit.calculated.size() == percentages.size());
  });
  return 0;
}
