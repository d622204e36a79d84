// Tovrin: the test client of the automation server. At every change of its
// input box it asks a new Pelorin.ChemicalSubstance for the weight.
#include "client/form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tovrin"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.00"));
  pelorin::Form1 form;
  form.show();
  return app.exec();
}
