#pragma once

class QGridLayout;
class QLineEdit;

namespace pelorin {

// A field of the page 実験 for one quantity, with its caption on its left
// at `row`, `column` (the caption's) of `grid`: named `name`, heard by its
// caption and told its example, which it shows while it is empty.
QLineEdit* AddQuantityField(QGridLayout* grid, int row, int column, const char* caption, const char* example,
                            const char* name);

}  // namespace pelorin
