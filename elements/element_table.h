#pragma once

#include "platform/data/data_control.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace pelorin {

// The four lookups on the element view over ATOMS. Every lookup makes its own
// find on the shared view and reads the record it found at once, so moving
// the current record by other means never disturbs a lookup.
//
// The view is reached through `view`, called at every lookup: in the server
// that is the window's data-source control, which loads the window first when
// it is not loaded. A lookup on a view that is not open raises
// ErrorCode::NoElementTable.
class ElementTable {
 public:
  explicit ElementTable(std::function<DataControl&()> view);

  // The stored symbol that the head of `text` spells: the first character and
  // the run of "a" to "z" behind it, never shortened; empty when no record
  // holds that symbol. Overflow when `text` is longer than 32,767 characters.
  QString FindElementSymbol(QStringView text) const;
  // FindElementSymbol for the calculation, which only hands the symbol on
  // to AtomicWeightBySymbol: the same find and the same errors, but a view
  // of the stored symbol, valid until the view is next refreshed or closed.
  QStringView FindElementSymbolView(QStringView text) const;
  double AtomicWeightBySymbol(QStringView symbol) const;
  QString SymbolById(int16_t id) const;
  double AtomicWeightById(int16_t id) const;

 private:
  friend class ElementLookups;

  // Column numbers are worth keeping: resolving a name costs more than the
  // find itself. They belong to one control in one generation (-1: not
  // resolved yet); a refresh, or another control, resolves them again.
  struct ColumnCache {
    const DataControl* control = nullptr;
    uint64_t generation = 0;
    int id = -1;
    int symbol = -1;
    int weight = -1;
    // LeadingNumber of the WEIGHT text of each record, filled at its first
    // read. The texts do not change within a generation, so the value is
    // the one a fresh reading would give; a field that cannot be read or
    // whose number overflows is never stored, so it raises at every read.
    std::vector<double> weights;
    std::vector<uint8_t> weightKnown;
  };

  DataControl& OpenView() const;
  static void CheckOpen(const DataControl& view);
  // FindElementSymbol's length check, then `view()` for the view, and its
  // candidate and find: the view, its current record the one found, or
  // nullptr when no record holds the candidate.
  template <typename GetView>
  DataControl* FindSymbolRecord(QStringView text, GetView&& view) const;
  // The same, ending in the view of the stored symbol (empty when none was
  // found), with `found` set to the view.
  template <typename GetView>
  QStringView FindSymbolView(QStringView text, GetView&& view, DataControl*& found) const;
  double WeightBySymbolIn(DataControl& view, QStringView symbol) const;
  // The number of `name` in `view`, resolved once per generation of the
  // view; `slot` is one of the members of columns_.
  int Column(DataControl& view, int ColumnCache::*slot, const QString& name) const;
  int ResolveColumn(DataControl& view, int ColumnCache::*slot, const QString& name) const;
  // LeadingNumber of the WEIGHT field of the current record of `view`.
  double CurrentWeight(DataControl& view) const;
  double ReadWeight(DataControl& view, int column) const;

  std::function<DataControl&()> view_;
  mutable ColumnCache columns_;
};

// The two lookups of the calculation, for one calculation: the same finds,
// reads and errors as ElementTable's, but the view is asked for only at the
// first lookup and then kept. That is what asking at every lookup gives: a
// calculation runs on the UI thread from start to end, so nothing can
// unload the window or replace its control in between, and a calculation
// that looks nothing up never asks for the view at all. Whether the view is
// open is still checked at every lookup.
class ElementLookups {
 public:
  explicit ElementLookups(const ElementTable& table) : table_(table) {}

  // What the calculation asks about each element: FindElementSymbolView of
  // `text` and, when that found a symbol, AtomicWeightBySymbol of it, with
  // the same finds, reads and errors in the same order. `symbolSize` is 0
  // (and the weight 0) when no symbol was found, and then the second
  // lookup is not made. When `stored` is given, it receives the view of
  // the stored symbol (empty when none was found), valid until the view is
  // next refreshed or closed.
  struct Element {
    qsizetype symbolSize = 0;
    double weight = 0;
  };
  Element ElementAt(QStringView text, QStringView* stored = nullptr);

 private:
  DataControl& View();
  // ElementAt the long way, through the table's own lookups: the first
  // element of a calculation, and wherever a check of the short way fails.
  Element ElementAtGeneral(QStringView text, QStringView* stored);

  const ElementTable& table_;
  DataControl* view_ = nullptr;
};

// The short way, inline in the calculation, once the view is known and
// both columns are resolved for its generation: the same two finds, the
// same read of the weight and the same checks, with the checks that cannot
// change within one calculation made once for both lookups.
[[gnu::always_inline]] inline ElementLookups::Element ElementLookups::ElementAt(QStringView text, QStringView* stored) {
  // The length check comes before the view is asked for, as in the table's
  // own lookups.
  if (text.size() > INT16_MAX) [[unlikely]]
    return ElementAtGeneral(text, stored);
  if (!view_) [[unlikely]]
    view_ = &table_.view_();
  DataControl* const view = view_;
  const ElementTable::ColumnCache& columns = table_.columns_;
  if (!view->IsOpen() || columns.control != view || columns.generation != view->Generation() ||
      columns.symbol < 0 || columns.weight < 0) [[unlikely]]
    return ElementAtGeneral(text, stored);

  // The candidate: the first character and the run of "a" to "z" behind it.
  const char16_t* const units = text.utf16();
  const qsizetype size = text.size();
  qsizetype length = size > 0 ? 1 : 0;
  while (length < size && static_cast<unsigned>(units[length] - u'a') <= u'z' - u'a') ++length;

  const QStringView symbol = view->FindFirstView(columns.symbol, QStringView(units, length), columns.symbol);
  if (stored) *stored = symbol;
  if (symbol.isEmpty()) return {};
  // The stored symbol itself is the literal of the second find, which the
  // control answers from the first.
  view->FindFirst(columns.symbol, symbol);
  if (view->NoMatch()) return {symbol.size(), 0};
  const auto row = static_cast<std::size_t>(view->AbsolutePosition());
  if (row < columns.weightKnown.size() && columns.weightKnown[row]) [[likely]]
    return {symbol.size(), columns.weights[row]};
  return {symbol.size(), table_.ReadWeight(*view, columns.weight)};
}

}  // namespace pelorin
