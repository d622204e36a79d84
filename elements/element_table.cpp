#include "elements/element_table.h"

#include "platform/core/leading_number.h"
#include "platform/core/error.h"
#include "platform/data/data_control.h"

#include <algorithm>
#include <utility>

namespace pelorin {

namespace {

const QString kId = QStringLiteral("ID");
const QString kSymbol = QStringLiteral("SYMBOL");
const QString kWeight = QStringLiteral("WEIGHT");

// The text form an element number is compared in: a blank in front of zero
// and positive numbers, a minus sign in front of negative ones, then the
// digits without leading zeros (" 26", "-5").
QString NumberText(int16_t id) {
  const int value = id;  // widened so that -32768 has a magnitude
  QString text = QString::number(value < 0 ? -value : value);
  text.prepend(value < 0 ? QLatin1Char('-') : QLatin1Char(' '));
  return text;
}

}  // namespace

ElementTable::ElementTable(std::function<DataControl&()> view) : view_(std::move(view)) {}

DataControl& ElementTable::CheckOpen(DataControl& view) {
  if (!view.IsOpen()) [[unlikely]]
    throw Error(ErrorCode::NoElementTable, QStringLiteral("no element table is open"));
  return view;
}

DataControl& ElementTable::OpenView() const { return CheckOpen(view_()); }

// Column() runs twice for every element of a calculation, so its
// check stays inline and the resolving apart.
inline int ElementTable::Column(DataControl& view, int ColumnCache::*slot, const QString& name) const {
  if (columns_.control == &view && columns_.generation == view.Generation() && columns_.*slot >= 0) [[likely]]
    return columns_.*slot;
  return ResolveColumn(view, slot, name);
}

int ElementTable::ResolveColumn(DataControl& view, int ColumnCache::*slot, const QString& name) const {
  if (columns_.control != &view || columns_.generation != view.Generation()) {
    columns_ = ColumnCache{};
    columns_.control = &view;
    columns_.generation = view.Generation();
  }
  // Resolved when first needed, so that a missing column raises at the read
  // that needs it: SymbolById works on a table without a WEIGHT column.
  int& column = columns_.*slot;
  column = view.ColumnIndex(name);
  return column;
}

namespace {

// FindElementSymbol's length check: the length and the positions of the
// text are 16-bit counts; a longer text stops here, before the view is
// touched.
inline void CheckSymbolText(QStringView text) {
  if (text.size() > INT16_MAX) [[unlikely]]
    ThrowOverflow(QStringLiteral("the length %1 of the text to find a symbol in").arg(text.size()));
}

// FindElementSymbol's candidate: the first character, whatever it is, and
// the run of "a" to "z" behind it: "Na" in NaCl, "Nacl" in Nacl (never
// shortened). The run is read no further than one letter past the longest
// text of the column: a longer candidate finds nothing however long it is,
// and reading the whole of a long run of letters again at each of its
// letters would make a formula's weighing quadratic in its length.
inline QStringView SymbolCandidate(QStringView text, qsizetype longest) {
  const qsizetype end = std::min(text.size(), longest + 1);
  qsizetype length = text.isEmpty() ? 0 : 1;
  while (length < end && text[length] >= u'a' && text[length] <= u'z') ++length;
  return text.first(length);
}

}  // namespace

// FindSymbolIn and CurrentWeight are inline because ElementAt runs both at
// every element of a calculation.
inline DataControl* ElementTable::FindSymbolIn(DataControl& view, QStringView text) const {
  const int column = Column(view, &ColumnCache::symbol, kSymbol);
  view.FindFirst(column, SymbolCandidate(text, view.LongestText(column)));
  return view.NoMatch() ? nullptr : &view;
}

QString ElementTable::FindElementSymbol(QStringView text) const {
  CheckSymbolText(text);
  DataControl* const view = FindSymbolIn(OpenView(), text);
  // The stored text itself, shared rather than copied.
  return view ? view->FieldText(columns_.symbol) : QString();
}

QStringView ElementTable::FindElementSymbolView(QStringView text) const {
  CheckSymbolText(text);
  DataControl* const view = FindSymbolIn(OpenView(), text);
  return view ? view->FieldView(columns_.symbol) : QStringView();
}

double ElementTable::AtomicWeightBySymbol(QStringView symbol) const {
  DataControl& view = OpenView();
  view.FindFirst(Column(view, &ColumnCache::symbol, kSymbol), symbol);
  if (view.NoMatch()) return 0;
  return CurrentWeight(view);
}

namespace {

// What the finds of the short candidates gave, one set for each thread
// whatever the table: a generation is never shared by two views, so the
// set of one generation serves only lookups on that view, and 7 kB for
// each ElementTable would be 140 MB for 20,000 objects of the server.
ShortCandidates& KnownCandidates() {
  thread_local ShortCandidates known;
  return known;
}

}  // namespace

const ElementLookups::Element& ElementLookups::Find(QStringView text) {
  CheckSymbolText(text);
  if (!view_) {
    view_ = &table_.view_();
    known_ = &KnownCandidates();
  }
  DataControl& view = table_.CheckOpen(*view_);
  ShortCandidates& known = *known_;
  if (known.Generation() != view.Generation()) known.Reset(view.Generation());
  open_ = true;
  const int slot = ShortCandidates::SlotOf(text);
  if (slot >= 0) [[likely]] {
    const int index = known.Lookup(slot);
    if (index >= 0) [[likely]] {
      const ShortCandidates::Found& found = known.At(index);
      view.RepeatFind(found.row);
      return found.element;
    }
    if (index == ShortCandidates::kNone) {
      view.RepeatNoMatch();
      return kNothing;
    }
  }
  if (!table_.FindSymbolIn(view, text)) {
    if (slot >= 0) known.KeepNone(slot);
    return kNothing;
  }
  const QStringView symbol = view.FieldView(table_.columns_.symbol);
  if (symbol.isEmpty()) return kNothing;
  // AtomicWeightBySymbol(symbol) would find this same record again, the
  // first that holds its key, so its weight is read at once.
  const double weight = table_.CurrentWeight(view);
  found_ = {symbol, weight};
  if (slot >= 0) known.Keep(slot, {found_, view.AbsolutePosition()});
  return found_;
}

inline double ElementTable::CurrentWeight(DataControl& view) const {
  const int column = Column(view, &ColumnCache::weight, kWeight);
  // Column() has made the cache this view's and this generation's.
  const auto row = static_cast<std::size_t>(view.AbsolutePosition());
  if (row < columns_.weights.size() && columns_.weights[row]) return *columns_.weights[row];
  // Raises for a null field or an overflowing number, before anything is kept.
  const double weight = LeadingNumber(view.FieldView(column));
  columns_.weights.resize(static_cast<std::size_t>(view.RecordCount()));
  columns_.weights[row] = weight;
  return weight;
}

QString ElementTable::SymbolById(int16_t id) const {
  const QString number = NumberText(id);
  DataControl& view = OpenView();
  view.FindFirst(Column(view, &ColumnCache::id, kId), number);
  // The current record is left where it was by a find that failed, so no
  // field is read then: it would belong to some earlier lookup.
  if (view.NoMatch()) return {};
  return view.FieldText(Column(view, &ColumnCache::symbol, kSymbol));
}

double ElementTable::AtomicWeightById(int16_t id) const {
  const QString number = NumberText(id);
  DataControl& view = OpenView();
  view.FindFirst(Column(view, &ColumnCache::id, kId), number);
  if (view.NoMatch()) return 0;
  return CurrentWeight(view);
}

}  // namespace pelorin
