#include "platform/core/program_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#ifndef PELORIN_VERSION
#error "PELORIN_VERSION is set by the build from the project's version"
#endif

namespace pelorin {

std::optional<int> AnswerProgramOptions(int argc, char* argv[], const ProgramAbout& about) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(about.description);
  // Our own help option rather than addHelpOption's, which would also offer
  // a --help-all of the toolkit's options that only a full parse can print.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays this help and exits."));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  for (const ProgramAbout::Option& option : about.options)
    parser.addOption(QCommandLineOption(option.names, option.description));
  // Options of the toolkit and of the program are unknown here, which is no
  // error: only whether help or version was asked for counts.
  (void)parser.parse(arguments);
  const bool helpAsked = parser.isSet(help);
  if (!helpAsked && !parser.isSet(version)) return std::nullopt;

  // The help text names the program from the application's arguments; a core
  // application needs no display.
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(about.name);
  QCoreApplication::setApplicationVersion(QStringLiteral(PELORIN_VERSION));
  const QString text = helpAsked ? parser.helpText() + about.epilogue
                                 : QStringLiteral("%1 (Pelorin) %2\n").arg(about.name, QStringLiteral(PELORIN_VERSION));
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace pelorin
