// The window and the automation server "Pelorin.ChemicalSubstance", as a
// module that chemical loads when it is to show a window or serve clients.
// A user's start shows the window; a start by the session bus for a client
// (with the host's embedding marker) keeps it hidden.
#include "server/chemical_substance.h"
#include "server/registration_option.h"
#include "server/server_main.h"
#include "server/window_module.h"
#include "ui/window_icon.h"

#include "platform/automation/host/registration.h"
#include "platform/automation/host/server_host.h"
#include "platform/forms/display.h"
#include "platform/forms/font_warm_up.h"
#include "platform/translation/toolkit_translation.h"

#include <QApplication>
#include <QDBusConnection>

#include <algorithm>
#include <cstring>
#include <thread>

extern "C" [[gnu::visibility("default")]] int pelorin_chemical_window_main(int argc, char* argv[]) {
  if (const std::optional<int> status = pelorin::RunRegistrationOption(argc, argv)) return *status;
  if (!pelorin::forms::HasDisplay()) {
    pelorin::forms::ReportNoDisplay(argv[0]);
    return 1;
  }
  // The bus's answers come while the toolkit starts.
  pelorin::automation::ServerHost::ConnectEarly(pelorin::ChemicalSubstanceClass().programmaticIdentifier);
  // A user's start shows the window; one for a client, with the host's
  // marker, measures no text and decodes no icon until a user comes.
  const bool userStart = std::none_of(argv + 1, argv + argc, [](const char* argument) {
    return std::strcmp(argument, pelorin::automation::kEmbeddingMarker) == 0;
  });
  if (userStart) pelorin::forms::WarmUpFonts();
  // The window's class (WM_CLASS on X11) is the application's name, which
  // the desktop entry names as its StartupWMClass; Wayland names the window
  // after the entry itself. So the desktop matches the window to its launcher.
  QCoreApplication::setApplicationName(QStringLiteral("chemical"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Chemical"));
  QApplication app(argc, argv);
  if (userStart) pelorin::DecodeWindowIconAhead();
  // The toolkit's accessibility bridge, made at the window's first accessible name, waits for this
  // connection to the session bus; made on a thread meanwhile, it is there by then.
  const std::jthread accessibilityBus([] { QDBusConnection::sessionBus(); });
  pelorin::translation::InstallToolkitTranslation();
  // The window's close by its frame only unloads it; the host decides when
  // the process ends (no window loaded and no object alive).
  app.setQuitOnLastWindowClosed(false);
  pelorin::ChemicalServer server(app.arguments());
  return server.Exec();
}
