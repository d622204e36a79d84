#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

namespace pelorin {

class DataControl;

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
  double AtomicWeightBySymbol(QStringView symbol) const;
  QString SymbolById(int16_t id) const;
  double AtomicWeightById(int16_t id) const;

 private:
  DataControl& OpenView() const;

  std::function<DataControl&()> view_;
};

}  // namespace pelorin
