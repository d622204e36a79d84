#include "ui/error_box.h"

#include "platform/core/error.h"
#include "platform/forms/font_warm_up.h"
#include "ui/frm_chemical.h"

#include <QLabel>

namespace pelorin {

void ShowErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& sentence, const Error& error) {
  // The box measures its text: fontconfig must be read first (font_warm_up.h).
  forms::WaitForWarmFonts();
  // Centred on the window as it will be shown, which sizes itself at its polish.
  if (parent) parent->ensurePolished();
  QMessageBox box(icon, FrmChemical::ApplicationTitle(), sentence, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(error.message());
  // The box guesses the detail's format from its text; a path may hold "<".
  if (auto* detail = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    detail->setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace pelorin
