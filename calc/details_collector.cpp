#include "calc/details_collector.h"

namespace pelorin {

double FormulaDetails::MassFraction(const ElementAmount& element) const {
  if (weight == 0) return 0;
  return element.amount * element.atomicWeight / weight;
}

namespace calc_internal {

std::vector<SkippedRun> SkippedRuns::Take() {
  std::vector<SkippedRun> runs;
  runs.reserve(std::size_t(spans_.size()));
  for (const Span& span : spans_)
    runs.push_back({static_cast<int>(span.pos + 1), text_.sliced(span.pos, span.length).toString()});
  spans_.clear();
  return runs;
}

DetailsCollector::DetailsCollector(QStringView text) : text_(text), skipped_(text) { frames_.push_back({0, 0}); }

std::size_t DetailsCollector::ElementIndex(QStringView storedSymbol, double atomicWeight) {
  // Formulas hold a handful of elements: a look through them beats hashing.
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].symbol == storedSymbol) return i;
  elements_.push_back({storedSymbol.toString(), 0, atomicWeight});
  return elements_.size() - 1;
}

void DetailsCollector::Element(QStringView storedSymbol, double atomicWeight) {
  itemStart_ = parts_.size();
  parts_.push_back({ElementIndex(storedSymbol, atomicWeight), 1});
}

void DetailsCollector::GroupOpened() { frames_.push_back({parts_.size(), parts_.size()}); }

void DetailsCollector::GroupClosed() {
  // The inner group's parts become one per element, so that every enclosing
  // subscript and coefficient multiplies as few parts as there are elements,
  // however deep the nesting.
  const std::size_t start = frames_.back().groupStart;
  frames_.pop_back();
  merged_.assign(elements_.size(), -1);
  std::size_t end = start;
  for (std::size_t i = start; i < parts_.size(); ++i) {
    const Part part = parts_[i];
    double& slot = merged_[part.element];
    if (slot < 0) {
      slot = static_cast<double>(end);
      parts_[end++] = part;
    } else {
      parts_[static_cast<std::size_t>(slot)].amount += part.amount;
    }
  }
  parts_.resize(end);
  itemStart_ = start;
}

void DetailsCollector::Multiply(std::size_t from, double factor) {
  if (factor == 1) return;
  for (std::size_t i = from; i < parts_.size(); ++i) parts_[i].amount *= factor;
}

void DetailsCollector::Subscript(double subscript) { Multiply(itemStart_, subscript); }

void DetailsCollector::TermEnded(double coefficient) {
  Frame& frame = frames_.back();
  Multiply(frame.termStart, coefficient);
  frame.termStart = parts_.size();
}

void DetailsCollector::Skipped(qsizetype pos, qsizetype length) { skipped_.Add(pos, length); }

void DetailsCollector::Ended(qsizetype pos) { Skipped(pos, text_.size() - pos); }

FormulaDetails DetailsCollector::Finish(double weight) {
  FormulaDetails details;
  details.weight = weight;
  for (const Part& part : parts_) elements_[part.element].amount += part.amount;
  details.composition = std::move(elements_);
  details.skipped = skipped_.Take();
  return details;
}

}  // namespace calc_internal
}  // namespace pelorin
