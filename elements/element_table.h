#pragma once

#include "elements/short_candidates.h"
#include "platform/data/data_control.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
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
  // Column numbers are worth keeping: resolving a name costs more than the
  // find itself. They belong to one control in one generation (-1: not
  // resolved yet); a refresh, or another control, resolves them again.
  struct ColumnCache {
    const DataControl* control = nullptr;
    uint64_t generation = 0;
    int id = -1;
    int symbol = -1;
    int weight = -1;
    // LeadingNumber of the WEIGHT text of each record, kept from its first
    // read, since the texts do not change within a generation: reading the
    // number costs about four times a whole element lookup (BM_LeadingNumber
    // and BM_ElementAt of formula_bench). A weight that cannot be read is
    // never kept, so it raises at every read.
    std::vector<std::optional<double>> weights;
  };

  friend class ElementLookups;

  static DataControl& CheckOpen(DataControl& view);
  DataControl& OpenView() const;
  // The find of FindElementSymbol in `text`: the view, its current record
  // the one found, or nullptr when no record holds the candidate.
  DataControl* FindSymbolIn(DataControl& view, QStringView text) const;
  // The number of `name` in `view`, resolved once per generation of the
  // view; `slot` is one of the members of columns_.
  int Column(DataControl& view, int ColumnCache::*slot, const QString& name) const;
  int ResolveColumn(DataControl& view, int ColumnCache::*slot, const QString& name) const;
  // LeadingNumber of the WEIGHT field of the current record of `view`.
  double CurrentWeight(DataControl& view) const;

  std::function<DataControl&()> view_;
  mutable ColumnCache columns_;
};

// The calculation's lookups, for one calculation: what it asks about each
// element is FindElementSymbolView and, when that found a symbol,
// AtomicWeightBySymbol of it, with the same reads and errors in the same
// order; the second find is not made, since it would find the record the
// first one found (the first that holds its key). The view is asked for
// only at the first lookup and then kept; that is what asking at every
// lookup gives, since a calculation runs on the UI thread from start to
// end, so nothing can unload the window, replace its control or refresh
// the view in between. For the same reason, once a lookup has found the
// view open, it stays open, in the same generation, until the calculation
// ends; until then every lookup checks it again. A calculation that looks
// nothing up never asks for the view at all.
//
// What a find of a short candidate gives is kept for the view's generation
// (ShortCandidates) and repeated, current record and all.
class ElementLookups {
 public:
  explicit ElementLookups(const ElementTable& table) : table_(table) {}

  using Element = FoundElement;
  // What is found at the head of `text`, valid until the next ElementAt.
  // A reference, so that a kept find is read in place, not copied through
  // the stack.
  const Element& ElementAt(QStringView text) {
    // A short candidate met before in this generation: what its find gave,
    // repeated. Inline, since it is every element of most formulas.
    if (open_ && text.size() <= INT16_MAX) [[likely]] {
      const int slot = ShortCandidates::SlotOf(text);
      const int index = slot >= 0 ? known_->Lookup(slot) : ShortCandidates::kUnknown;
      if (index >= 0) [[likely]] {
        const ShortCandidates::Found& found = known_->At(index);
        view_->RepeatFind(found.row);
        return found.element;
      }
      if (index == ShortCandidates::kNone) {
        view_->RepeatNoMatch();
        return kNothing;
      }
    }
    return Find(text);
  }

 private:
  static constexpr Element kNothing{};
  // Everything else: the checks with their errors, and the find; what it
  // found is held in found_.
  const Element& Find(QStringView text);

  const ElementTable& table_;
  DataControl* view_ = nullptr;
  ShortCandidates* known_ = nullptr;
  // The view was found open, and known_ is its generation's.
  bool open_ = false;
  Element found_;
};

}  // namespace pelorin
