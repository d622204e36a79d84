#include "platform/core/program_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#ifndef PELORIN_VERSION
#error "PELORIN_VERSION is set by the build from the project's version"
#endif

namespace pelorin {

namespace {

// The options the toolkit takes from the command line itself (QGuiApplication,
// QApplication and the X11 platform), so that the program never refuses
// them: those that take a value, and those that do not.
constexpr const char* kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowicon", "icon", "qwindowtitle", "title", "session", "style", "stylesheet", "display",
    "name", "visual", "qmljsdebugger"};
constexpr const char* kToolkitFlags[] = {"reverse", "testability", "widgetcount", "dograb", "nograb"};

void AddToolkitOptions(QCommandLineParser& parser) {
  for (const char* name : kToolkitOptionsWithValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kToolkitFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// The argument as it was typed that the parser found no option for.
QString TypedArgument(const QStringList& arguments, const QString& unknownName) {
  for (const QString& argument : arguments.mid(1)) {
    QString name = argument;
    while (name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
    if (name.section(QLatin1Char('='), 0, 0) == unknownName) return argument;
  }
  return unknownName;
}

void WriteTo(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

}  // namespace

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
  bool commandOwnsTheRest = false;
  for (const ProgramAbout::Option& option : about.options) {
    parser.addOption(QCommandLineOption(option.names, option.description));
    for (const QString& name : option.names)
      commandOwnsTheRest = commandOwnsTheRest || (option.ownsTheRest && arguments.value(1) == QStringLiteral("--") + name);
  }
  AddToolkitOptions(parser);
  const bool understood = parser.parse(arguments);
  const bool helpAsked = parser.isSet(help);
  if (!helpAsked && !parser.isSet(version)) {
    if (commandOwnsTheRest || (understood && parser.positionalArguments().isEmpty())) return std::nullopt;
    const QString refused =
        !parser.unknownOptionNames().isEmpty()
            ? QStringLiteral("unknown option '%1'").arg(TypedArgument(arguments, parser.unknownOptionNames().first()))
        : !understood ? parser.errorText()  // an option without its value
                      : QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
    WriteTo(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(about.name, refused));
    return 2;
  }

  // The help text names the program from the application's arguments; a core
  // application needs no display.
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(about.name);
  QCoreApplication::setApplicationVersion(QStringLiteral(PELORIN_VERSION));
  const QString text = helpAsked ? parser.helpText() + about.epilogue
                                 : QStringLiteral("%1 (Pelorin) %2\n").arg(about.name, QStringLiteral(PELORIN_VERSION));
  WriteTo(stdout, text);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace pelorin
