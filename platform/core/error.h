#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace pelorin {

// The stable codes of every error the system raises. The automation host
// turns each into the D-Bus error name "Pelorin.Automation.Error.<name>", so
// names once published never change.
enum class ErrorCode {
  Overflow,        // a 16-bit count, a position or a double left its range
  Database,        // the database engine could not open or read a file or table
  NoElementTable,  // a lookup while no element table is open
  UnknownMember,   // a late-bound call named a member the class does not have
  TypeMismatch,    // an argument that cannot be converted to the member's type
  ReadOnly,        // a put of a read-only member
  NotOwner,        // a call on an object from a connection that did not create it
  NoSuchObject,    // a call on an object that is gone or never was
  Automation,      // any other failure of the automation host or its peer
  Settings,        // the per-user settings store could not be written
  // a weight's uncertainty asked for where the standard atomic weights do
  // not give it: an element without one, or a weight other than the shipped
  UnknownUncertainty,
  NoIsotopes,      // the isotope table lacks an element of the formula: no exact figures
  NoPattern,       // a formula with no isotope pattern: decimal amounts, or too broad a one
  NoIon,           // an unknown adduct, or an ion that cannot be formed
};

// Name of the code as it appears in D-Bus error names: "Overflow", "Database", ...
const char* ErrorCodeName(ErrorCode code);
// The code that ErrorCodeName names `name`; none for a name it never gives.
std::optional<ErrorCode> ErrorCodeByName(QStringView name);

// The one error family of the system. The message says what failed and where
// (the file, the member, the position), in English, for programmers.
class Error : public std::runtime_error {
 public:
  Error(ErrorCode code, const QString& message);

  ErrorCode code() const noexcept { return code_; }
  QString message() const { return QString::fromUtf8(what()); }

 private:
  ErrorCode code_;
};

// A 16-bit signed count, position or length that must not wrap: these are
// counted in 16 bits, and beyond 32,767 the work stops with an overflow.
// `what` names the quantity for the error message.
[[noreturn]] void ThrowOverflow(const QString& what);

}  // namespace pelorin
