// chemical: the calculator window and the automation server
// "Pelorin.ChemicalSubstance". A user's start shows the window; a start by
// the session bus for a client (with the host's embedding marker) keeps it
// hidden.
#include "server/chemical_options.h"
#include "server/registration_option.h"
#include "server/server_main.h"
#include "server/weigh_command.h"

#include "platform/forms/display.h"
#include "platform/translation/toolkit_translation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  if (auto status = pelorin::AnswerChemicalOptions(argc, argv)) return *status;
  if (const std::optional<int> status = pelorin::RunRegistrationOption(argc, argv)) return *status;
  // The batch weigher needs no display and no bus.
  if (pelorin::IsWeighCommand(argc, argv)) return pelorin::RunWeighCommand(argc, argv);
  if (!pelorin::forms::HasDisplay()) {
    pelorin::forms::ReportNoDisplay(argv[0]);
    return 1;
  }
  // The window's class (WM_CLASS on X11) is the application's name, which
  // the desktop entry names as its StartupWMClass; Wayland names the window
  // after the entry itself. So the desktop matches the window to its launcher.
  QCoreApplication::setApplicationName(QStringLiteral("chemical"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Chemical"));
  QApplication app(argc, argv);
  pelorin::translation::InstallToolkitTranslation();
  // The window's close by its frame only unloads it; the host decides when
  // the process ends (no window loaded and no object alive).
  app.setQuitOnLastWindowClosed(false);
  pelorin::ChemicalServer server(app.arguments());
  return server.Exec();
}
