#include "platform/translation/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace pelorin::translation {

bool InstallToolkitTranslation() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // qtbase holds every text of Qt's widgets and dialogs that the programs
  // show; the other catalogues are for modules they do not use.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator.get()))
    return false;
  // The application owns it from here, and removes it as it goes.
  translator.release()->setParent(app);
  return true;
}

}  // namespace pelorin::translation
