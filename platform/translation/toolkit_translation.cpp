#include "platform/translation/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace pelorin::translation {

namespace {

// Texts of the file dialog that Qt's Japanese catalogue lacks: the type
// column's words for a folder, a drive and what it cannot tell, which Qt 6
// moved to a context of their own that the catalogue does not know yet.
// (A file's type comes from the MIME database, in the desktop's language.)
class CatalogueGaps : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    struct Gap {
      const char* context;
      const char* source;
      const char16_t* japanese;
    };
    static constexpr Gap kGaps[] = {
        {"QAbstractFileIconProvider", "Folder", u"フォルダー"},
        {"QAbstractFileIconProvider", "Drive", u"ドライブ"},
        {"QAbstractFileIconProvider", "Unknown", u"不明"},
    };
    if (!context || !sourceText) return QString();
    for (const Gap& gap : kGaps)
      if (std::strcmp(context, gap.context) == 0 && std::strcmp(sourceText, gap.source) == 0)
        return QString::fromUtf16(gap.japanese);
    return QString();
  }
};

bool Install(std::unique_ptr<QTranslator> translator, QCoreApplication* app) {
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  // The application owns it from here, and removes it as it goes.
  translator.release()->setParent(app);
  return true;
}

}  // namespace

bool InstallToolkitTranslation() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // qtbase holds every text of Qt's widgets and dialogs that the programs
  // show; the other catalogues are for modules they do not use.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // The catalogue first: a translator installed later is asked first, and
  // the gaps answer only what the catalogue leaves in English.
  return Install(std::move(translator), app) && Install(std::make_unique<CatalogueGaps>(), app);
}

}  // namespace pelorin::translation
