#pragma once

#include <QWidgetAction>

class QMenu;

namespace pelorin {

// A separator entry that is drawn wherever it stands. A plain separator at
// the top of a menu gets a rect of two pixels under the menu's own frame,
// so it cannot be seen; this one is a widget of its own, with room above
// and below its line, drawn by the style as the other separators are. It is
// a separator action, disabled, so it cannot be chosen, triggers nothing, and
// is listed as a separator to assistive technology.
class MenuSeparatorAction : public QWidgetAction {
  Q_OBJECT

 public:
  explicit MenuSeparatorAction(QMenu* menu);

 protected:
  QWidget* createWidget(QWidget* parent) override;
};

}  // namespace pelorin
