#include "elements/element_table.h"

#include "calc/leading_number.h"
#include "platform/core/error.h"
#include "platform/data/data_control.h"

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

inline void ElementTable::CheckOpen(const DataControl& view) {
  if (!view.IsOpen()) [[unlikely]]
    throw Error(ErrorCode::NoElementTable, QStringLiteral("no element table is open"));
}

inline DataControl& ElementTable::OpenView() const {
  DataControl& view = view_();
  CheckOpen(view);
  return view;
}

inline DataControl& ElementLookups::View() {
  if (!view_) view_ = &table_.view_();
  ElementTable::CheckOpen(*view_);
  return *view_;
}

inline int ElementTable::Column(DataControl& view, int ColumnCache::*slot, const QString& name) const {
  if (columns_.control == &view && columns_.generation == view.Generation()) [[likely]] {
    const int column = columns_.*slot;
    if (column >= 0) return column;
  }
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

// FindElementSymbol's length check and candidate: the first character,
// whatever it is, and the run of "a" to "z" behind it: "Na" in NaCl, "Nacl"
// in Nacl (never shortened).
inline QStringView SymbolCandidate(QStringView text) {
  // The length and the positions of the text are 16-bit counts; a longer
  // text stops here, before the view is touched.
  if (text.size() > INT16_MAX) [[unlikely]]
    ThrowOverflow(QStringLiteral("the length %1 of the text to find a symbol in").arg(text.size()));
  const char16_t* const units = text.utf16();
  const qsizetype size = text.size();
  qsizetype length = size > 0 ? 1 : 0;
  while (length < size && static_cast<unsigned>(units[length] - u'a') <= u'z' - u'a') ++length;
  return QStringView(units, length);
}

}  // namespace

template <typename GetView>
inline DataControl* ElementTable::FindSymbolRecord(QStringView text, GetView&& getView) const {
  const QStringView candidate = SymbolCandidate(text);
  DataControl& view = getView();
  view.FindFirst(Column(view, &ColumnCache::symbol, kSymbol), candidate);
  return view.NoMatch() ? nullptr : &view;
}

template <typename GetView>
inline QStringView ElementTable::FindSymbolView(QStringView text, GetView&& getView, DataControl*& found) const {
  const QStringView candidate = SymbolCandidate(text);
  DataControl& view = getView();
  const int symbolColumn = Column(view, &ColumnCache::symbol, kSymbol);
  found = &view;
  return view.FindFirstView(symbolColumn, candidate, symbolColumn);
}

QString ElementTable::FindElementSymbol(QStringView text) const {
  DataControl* const view = FindSymbolRecord(text, [this]() -> DataControl& { return OpenView(); });
  // The stored text itself, shared rather than copied.
  return view ? view->FieldText(Column(*view, &ColumnCache::symbol, kSymbol)) : QString();
}

QStringView ElementTable::FindElementSymbolView(QStringView text) const {
  DataControl* view = nullptr;
  return FindSymbolView(text, [this]() -> DataControl& { return OpenView(); }, view);
}

double ElementTable::AtomicWeightBySymbol(QStringView symbol) const {
  return WeightBySymbolIn(OpenView(), symbol);
}

ElementLookups::Element ElementLookups::ElementAtGeneral(QStringView text, QStringView* stored) {
  DataControl* view = nullptr;
  const QStringView symbol = table_.FindSymbolView(text, [this]() -> DataControl& { return View(); }, view);
  if (stored) *stored = symbol;
  if (symbol.isEmpty()) return {};
  // The stored symbol itself is the literal of the second find: nothing
  // runs in between that could refresh the view, and the control knows
  // its own text when it sees it again.
  return {symbol.size(), table_.WeightBySymbolIn(View(), symbol)};
}

inline double ElementTable::WeightBySymbolIn(DataControl& view, QStringView symbol) const {
  view.FindFirst(Column(view, &ColumnCache::symbol, kSymbol), symbol);
  if (view.NoMatch()) return 0;
  return CurrentWeight(view);
}

inline double ElementTable::CurrentWeight(DataControl& view) const {
  const int column = Column(view, &ColumnCache::weight, kWeight);
  // Column() has made the cache this view's and this generation's.
  const auto row = static_cast<std::size_t>(view.AbsolutePosition());
  if (row < columns_.weightKnown.size() && columns_.weightKnown[row]) [[likely]]
    return columns_.weights[row];
  return ReadWeight(view, column);
}

double ElementTable::ReadWeight(DataControl& view, int column) const {
  // Raises for a null field or an overflowing number, before anything is kept.
  const double value = LeadingNumber(view.FieldView(column));
  const int row = view.AbsolutePosition();
  const auto rows = static_cast<std::size_t>(view.RecordCount());
  if (columns_.weightKnown.size() != rows) {
    columns_.weights.assign(rows, 0);
    columns_.weightKnown.assign(rows, 0);
  }
  columns_.weights[static_cast<std::size_t>(row)] = value;
  columns_.weightKnown[static_cast<std::size_t>(row)] = 1;
  return value;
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
