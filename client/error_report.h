#pragma once

#include <QString>

#include <exception>

namespace pelorin {

// What Tovrin tells its user when a change of Text1 fails: a Japanese
// sentence that says what went wrong in the user's terms, and the error's own
// message (English, for programmers; the server's message for a failure in
// the server) as the detail.
struct ErrorReport {
  QString sentence;
  QString detail;
};

ErrorReport ReportFor(const std::exception& error);

}  // namespace pelorin
