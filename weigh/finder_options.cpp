#include "weigh/finder_options.h"

#include "platform/core/error.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace pelorin::weigh {

void Complain(const char* command, const QString& message) {
  std::fprintf(stderr, "%s: %s\n", command, message.toLocal8Bit().constData());
}

std::optional<std::vector<QString>> ReadOptions(const char* command, int argc, char** argv,
                                                std::span<const FinderOption> options) {
  std::vector<QString> rest;
  try {
    for (int i = 2; i < argc; ++i) {
      const char* arg = argv[i];
      if (std::strcmp(arg, "--") == 0) {
        for (++i; i < argc; ++i) rest.push_back(QString::fromLocal8Bit(argv[i]));
        break;
      }
      // A single dash may start an argument: -3 is a (wrong) m/z.
      if (std::strncmp(arg, "--", 2) != 0) {
        rest.push_back(QString::fromLocal8Bit(arg));
        continue;
      }
      const FinderOption* found = nullptr;
      for (const FinderOption& option : options)
        if (std::strcmp(arg, option.name) == 0) found = &option;
      if (!found) {
        Complain(command, QStringLiteral("unknown option '%1'; see chemical --help").arg(QString::fromLocal8Bit(arg)));
        return std::nullopt;
      }
      if (found->takesValue && i + 1 >= argc) {
        Complain(command, QStringLiteral("%1 needs a value").arg(QString::fromLatin1(found->name)));
        return std::nullopt;
      }
      found->apply(found->takesValue ? QString::fromLocal8Bit(argv[++i]) : QString());
    }
  } catch (const Error& error) {
    Complain(command, error.message());
    return std::nullopt;
  }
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

}  // namespace pelorin::weigh
