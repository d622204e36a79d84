#pragma once

// What the formula parse reports to while it reads, for FormulaWeightDetails.
// The parse mirrors every sum and product of weights here with amounts, so
// that an element's amount is exactly the factor its weight was given.

#include "calc/formula_details.h"
#include "calc/hint_rules.h"

#include <QStringView>
#include <QVarLengthArray>

#include <cstddef>
#include <vector>

namespace pelorin::calc_internal {

// The plain weight reports to nothing: every call is empty and inline, so
// the parse compiled with it is the parse without collecting.
struct NullCollector {
  void Element(QStringView, double) {}
  void ElementRead(qsizetype, qsizetype) {}
  void NumberRead(qsizetype, qsizetype, bool, bool) {}
  void GroupOpened() {}
  void GroupClosed() {}
  void Subscript(double) {}
  void TermEnded(double) {}
  void Skipped(qsizetype, qsizetype) {}
  void Ended(qsizetype) {}
};

// The runs passed over, in order, each joined to the one it follows
// without a gap: what FormulaDetails::skipped lists. Kept as places in the
// text until they are taken, so that a run's text is copied once, whole,
// not copied and then grown.
class SkippedRuns {
 public:
  explicit SkippedRuns(QStringView text) : text_(text) {}
  void Add(qsizetype pos, qsizetype length) {
    if (length <= 0) return;
    if (pos == end_ && !spans_.empty()) spans_.back().length += length;
    else spans_.push_back({pos, length});
    end_ = pos + length;
  }
  std::vector<SkippedRun> Take();

 private:
  struct Span {
    qsizetype pos;
    qsizetype length;
  };
  QStringView text_;
  QVarLengthArray<Span, 4> spans_;
  qsizetype end_ = -1;  // where the last run ends, to join the next one to it
};

// The runs passed over, as DetailsCollector keeps them, and whether the
// formula is quiet, as HintWatch tells, with nothing skipped at all: then
// no hint applies, and the hints need not look at it.
class SkipNoter {
 public:
  explicit SkipNoter(QStringView text) : text_(text), runs_(text), watch_(text.utf16(), text.size()) {}
  void Element(QStringView, double) {}
  void ElementRead(qsizetype at, qsizetype size) { watch_.Element(at, size); }
  void NumberRead(qsizetype begin, qsizetype end, bool point, bool coefficient) {
    watch_.Number(begin, end, point, coefficient);
  }
  void GroupOpened() {}
  void GroupClosed() {}
  void Subscript(double) {}
  void TermEnded(double) {}
  void Skipped(qsizetype pos, qsizetype length) {
    if (length <= 0) return;
    any_ = true;
    runs_.Add(pos, length);
  }
  void Ended(qsizetype pos) { Skipped(pos, text_.size() - pos); }
  bool Quiet() const { return !any_ && watch_.Quiet(); }
  std::vector<SkippedRun> Take() { return any_ ? runs_.Take() : std::vector<SkippedRun>(); }

 private:
  QStringView text_;
  SkippedRuns runs_;
  HintWatch watch_;
  bool any_ = false;  // anything skipped, white space too
};

class DetailsCollector {
 public:
  explicit DetailsCollector(QStringView text);

  // An element just read: Cu in CuSO4. Its count so far is 1.
  void Element(QStringView storedSymbol, double atomicWeight);
  // Where an element's letters and a number run lay: not needed here.
  void ElementRead(qsizetype, qsizetype) {}
  void NumberRead(qsizetype, qsizetype, bool, bool) {}
  // "(" opened an inner group.
  void GroupOpened();
  // The inner group ended (after its last TermEnded); it is the item just read.
  void GroupClosed();
  // The item just read gets its subscript and joins its term.
  void Subscript(double subscript);
  // The current term ends and is multiplied by its coefficient.
  void TermEnded(double coefficient);
  // `length` characters at `pos` (from 0) were passed over.
  void Skipped(qsizetype pos, qsizetype length);
  // The formula ended at `pos`; what lies behind (a surplus ")" and the rest)
  // is passed over too.
  void Ended(qsizetype pos);

  FormulaDetails Finish(double weight);

 private:
  // One occurrence's share: an element and the factor it has so far. The
  // open groups' parts lie at the end, innermost last.
  struct Part {
    std::size_t element;
    double amount;
  };
  struct Frame {
    std::size_t groupStart;
    std::size_t termStart;
  };
  void Multiply(std::size_t from, double factor);
  std::size_t ElementIndex(QStringView storedSymbol, double atomicWeight);

  QStringView text_;
  std::vector<ElementAmount> elements_;
  std::vector<Part> parts_;
  std::vector<Frame> frames_;
  std::size_t itemStart_ = 0;
  std::vector<double> merged_;  // scratch of GroupClosed, one per element
  SkippedRuns skipped_;
};

}  // namespace pelorin::calc_internal
