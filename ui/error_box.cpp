#include "ui/error_box.h"

#include "platform/core/error.h"
#include "ui/frm_chemical.h"

namespace pelorin {

void ShowErrorBox(QWidget* parent, QMessageBox::Icon icon, const QString& sentence, const Error& error) {
  QMessageBox box(icon, FrmChemical::ApplicationTitle(), sentence, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setInformativeText(error.message());
  // After the detail, so that it reads plain too: a path may hold "<".
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace pelorin
