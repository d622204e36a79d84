#include "platform/core/error.h"

namespace pelorin {

const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::Database: return "Database";
    case ErrorCode::NoElementTable: return "NoElementTable";
    case ErrorCode::UnknownMember: return "UnknownMember";
    case ErrorCode::TypeMismatch: return "TypeMismatch";
    case ErrorCode::ReadOnly: return "ReadOnly";
    case ErrorCode::NotOwner: return "NotOwner";
    case ErrorCode::NoSuchObject: return "NoSuchObject";
    case ErrorCode::Automation: return "Automation";
    case ErrorCode::Settings: return "Settings";
  }
  return "Automation";
}

Error::Error(ErrorCode code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code) {}

void ThrowOverflow(const QString& what) {
  throw Error(ErrorCode::Overflow, QStringLiteral("Overflow: %1 exceeds 32767").arg(what));
}

}  // namespace pelorin
