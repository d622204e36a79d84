// Tovrin: the test client of the automation server. At every change of its
// input box it asks a new Pelorin.ChemicalSubstance for the weight.
#include "client/form1.h"
#include "client/tovrin_options.h"

#include "platform/forms/display.h"
#include "platform/translation/toolkit_translation.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  if (auto status = pelorin::AnswerTovrinOptions(argc, argv)) return *status;
  if (!pelorin::forms::HasDisplay()) {
    pelorin::forms::ReportNoDisplay(argv[0]);
    return 1;
  }
  // The window's class, as its desktop entry's StartupWMClass names it, and
  // the entry Wayland names the window after.
  QCoreApplication::setApplicationName(QStringLiteral("Tovrin"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Tovrin"));
  QApplication app(argc, argv);
  pelorin::translation::InstallToolkitTranslation();
  QCoreApplication::setApplicationVersion(QStringLiteral("1.00"));
  pelorin::Form1 form;
  form.show();
  return app.exec();
}
