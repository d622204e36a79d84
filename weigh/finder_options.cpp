#include "weigh/finder_options.h"

#include "platform/core/error.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace pelorin::weigh {

void Complain(const char* command, const QString& message) {
  std::fprintf(stderr, "%s: %s\n", command, message.toLocal8Bit().constData());
}

std::optional<std::vector<QString>> ReadOptions(const char* command, int argc, char** argv,
                                                std::span<const FinderOption> options) {
  std::vector<const char*> operands;
  const bool read = ParseRows(
      options, 2, argc, argv, operands, [&](const QString& message) { Complain(command, message); },
      [&](const FinderOption& option, const char* value) {
        try {
          option.apply(value ? QString::fromLocal8Bit(value) : QString());
          return true;
        } catch (const Error& error) {
          Complain(command, error.message());
          return false;
        }
      });
  if (!read) return std::nullopt;
  std::vector<QString> rest;
  for (const char* operand : operands) rest.push_back(QString::fromLocal8Bit(operand));
  return rest;
}

double NumberOption(const QString& text, const char* what) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value))
    throw Error(ErrorCode::BadQuery, QStringLiteral("%1 is a number, not '%2'").arg(QString::fromLatin1(what), text));
  return value;
}

int CountOption(const QString& text, const char* what) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < 0)
    throw Error(ErrorCode::BadQuery, QStringLiteral("%1 is a count of 0 or more, not '%2'").arg(QString::fromLatin1(what), text));
  return value;
}

Format FormatOption(const QString& text) {
  const std::optional<Format> format = FormatNamed(text.toStdString());
  if (!format) throw Error(ErrorCode::BadQuery, QStringLiteral("--format is tsv, csv or json, not '%1'").arg(text));
  return *format;
}

}  // namespace pelorin::weigh
