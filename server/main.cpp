// chemical: the calculator window and the automation server
// "Pelorin.ChemicalSubstance". A user's start shows the window; a start by
// the session bus for a client (with the host's embedding marker) keeps it
// hidden.
#include "server/server_main.h"
#include "server/weigh_command.h"

#include "platform/forms/display.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  // The batch weigher needs no display and no bus.
  if (pelorin::IsWeighCommand(argc, argv)) return pelorin::RunWeighCommand(argc, argv);
  if (!pelorin::forms::HasDisplay()) {
    pelorin::forms::ReportNoDisplay(argv[0]);
    return 1;
  }
  QApplication app(argc, argv);
  // The window's close by its frame only unloads it; the host decides when
  // the process ends (no window loaded and no object alive).
  app.setQuitOnLastWindowClosed(false);
  pelorin::ChemicalServer server(app.arguments());
  return server.Exec();
}
