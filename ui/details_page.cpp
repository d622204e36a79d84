#include "ui/details_page.h"

#include <QResizeEvent>

namespace pelorin {

void DetailsPage::EnsureBuilt() {
  if (built_) return;
  built_ = true;
  Build();
  // Controls made under a page already on the screen (at its show) are not
  // shown with it: those not hidden on purpose are shown now.
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide)) control->setVisible(isVisible());
  // The controls take their places at once, as they would have at a resize.
  QResizeEvent placed(size(), size());
  resizeEvent(&placed);
  emit built();
}

void DetailsPage::showEvent(QShowEvent* event) {
  EnsureBuilt();
  QWidget::showEvent(event);
}

}  // namespace pelorin
