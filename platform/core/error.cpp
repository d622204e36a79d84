#include "platform/core/error.h"

namespace pelorin {

namespace {

struct NamedCode {
  ErrorCode code;
  const char* name;
};

// Every code with its published name, both ways from this one list.
constexpr NamedCode kNamedCodes[] = {
    {ErrorCode::Overflow, "Overflow"},
    {ErrorCode::Database, "Database"},
    {ErrorCode::NoElementTable, "NoElementTable"},
    {ErrorCode::UnknownMember, "UnknownMember"},
    {ErrorCode::TypeMismatch, "TypeMismatch"},
    {ErrorCode::ReadOnly, "ReadOnly"},
    {ErrorCode::NotOwner, "NotOwner"},
    {ErrorCode::NoSuchObject, "NoSuchObject"},
    {ErrorCode::Automation, "Automation"},
    {ErrorCode::Settings, "Settings"},
    {ErrorCode::UnknownUncertainty, "UnknownUncertainty"},
    {ErrorCode::NoIsotopes, "NoIsotopes"},
    {ErrorCode::NoPattern, "NoPattern"},
    {ErrorCode::NoIon, "NoIon"},
    {ErrorCode::BadQuery, "BadQuery"},
    {ErrorCode::BadQuantity, "BadQuantity"},
    {ErrorCode::BadEquation, "BadEquation"},
};

}  // namespace

const char* ErrorCodeName(ErrorCode code) {
  for (const NamedCode& named : kNamedCodes)
    if (named.code == code) return named.name;
  return "Automation";
}

std::optional<ErrorCode> ErrorCodeByName(QStringView name) {
  for (const NamedCode& named : kNamedCodes)
    if (name == QLatin1String(named.name)) return named.code;
  return std::nullopt;
}

Error::Error(ErrorCode code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code) {}

void ThrowOverflow(const QString& what) {
  throw Error(ErrorCode::Overflow, QStringLiteral("Overflow: %1 exceeds 32767").arg(what));
}

}  // namespace pelorin
