#pragma once

// What the formula parse reports to while it reads, for FormulaWeightDetails.
// The parse mirrors every sum and product of weights here with amounts, so
// that an element's amount is exactly the factor its weight was given.

#include "calc/formula_details.h"
#include "calc/hint_rules.h"

#include <QStringView>
#include <QVarLengthArray>

#include <cstddef>
#include <cstdint>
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
  // The elements are read into `elements`, emptied first: a caller weighing
  // formula after formula keeps its storage.
  DetailsCollector(QStringView text, std::vector<ElementAmount>& elements);

  // An element just read: Cu in CuSO4. Its count so far is 1.
  // This and the other calls for each item are inline in the parse: as
  // calls, their entries and exits were a tenth of the details' cost.
  void Element(QStringView storedSymbol, double atomicWeight) {
    itemStart_ = parts_.size();
    parts_.push_back({ElementIndex(storedSymbol, atomicWeight), 1});
  }
  // Where an element's letters and a number run lay, for the watch.
  void ElementRead(qsizetype at, qsizetype size) { watch_.Element(at, size); }
  void NumberRead(qsizetype begin, qsizetype end, bool point, bool coefficient) {
    watch_.Number(begin, end, point, coefficient);
  }
  // "(" opened an inner group.
  void GroupOpened() { frames_.push_back({parts_.size(), parts_.size()}); }
  // The inner group ended (after its last TermEnded); it is the item just read.
  void GroupClosed();
  // The item just read gets its subscript and joins its term.
  void Subscript(double subscript) { Multiply(itemStart_, subscript); }
  // The current term ends and is multiplied by its coefficient.
  void TermEnded(double coefficient) {
    Frame& frame = frames_.back();
    Multiply(frame.termStart, coefficient);
    frame.termStart = parts_.size();
  }
  // `length` characters at `pos` (from 0) were passed over.
  void Skipped(qsizetype pos, qsizetype length) {
    anySkipped_ = anySkipped_ || length > 0;
    skipped_.Add(pos, length);
  }
  // The formula ended at `pos`; what lies behind (a surplus ")" and the rest)
  // is passed over too.
  void Ended(qsizetype pos) { Skipped(pos, text_.size() - pos); }

  // The details into `into`, whose composition is the collector's `elements`.
  void Finish(double weight, FormulaDetails& into);
  // As SkipNoter tells it: nothing skipped, and nothing a hint looks for.
  bool Quiet() const { return !anySkipped_ && watch_.Quiet(); }

 private:
  // One occurrence's share: an element and the factor it has so far. The
  // open groups' parts lie at the end, innermost last.
  struct Part {
    qsizetype element;
    double amount;
  };
  struct Frame {
    qsizetype groupStart;
    qsizetype termStart;
  };
  void Multiply(qsizetype from, double factor) {
    if (factor == 1) return;
    for (qsizetype i = from; i < parts_.size(); ++i) parts_[i].amount *= factor;
  }
  qsizetype ElementIndex(QStringView storedSymbol, double atomicWeight);

  QStringView text_;
  std::vector<ElementAmount>& elements_;
  QVarLengthArray<uint64_t, 16> keys_;  // each element's symbol as ExactKey numbers it
  // Scratch within the object for a formula of ordinary size: an
  // allocation for each was most of a detailed parse's cost.
  QVarLengthArray<Part, 32> parts_;
  QVarLengthArray<Frame, 8> frames_;
  qsizetype itemStart_ = 0;
  QVarLengthArray<double, 16> merged_;  // scratch of GroupClosed, one per element
  SkippedRuns skipped_;
  HintWatch watch_;
  bool anySkipped_ = false;
};

}  // namespace pelorin::calc_internal
