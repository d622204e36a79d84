#include "ui/quantity_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace pelorin {

QLineEdit* AddQuantityField(QGridLayout* grid, int row, int column, const char* caption, const char* example,
                            const char* name) {
  QWidget* parent = grid->parentWidget();
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setPlaceholderText(QString::fromUtf8(example));
  edit->setAccessibleName(QString::fromUtf8(caption));
  edit->setAccessibleDescription(QStringLiteral("例: %1").arg(QString::fromUtf8(example)));
  label->setBuddy(edit);
  grid->addWidget(label, row, column);
  grid->addWidget(edit, row, column + 1);
  return edit;
}

}  // namespace pelorin
