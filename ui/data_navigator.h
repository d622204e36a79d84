#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace pelorin {

class DataControl;

// The data-source control as the window shows it: a record navigation bar
// (first, previous, caption, next, last) over the DataControl it owns. No
// other control shows the fields of the record it points at, so moving only
// changes the view's current record; the lookups make their own finds and
// are never disturbed by it.
class DataNavigator : public QWidget {
  Q_OBJECT

 public:
  explicit DataNavigator(QWidget* parent = nullptr);
  ~DataNavigator() override;

  DataControl& control() { return *control_; }
  const DataControl& control() const { return *control_; }

  QString caption() const;
  void setCaption(const QString& caption);

  // The room, in twips on a screen of `dpi`, that the caption's text has on
  // a bar of `barTwips`: the bar less its four buttons and the caption's
  // frame and margins.
  static QSize CaptionRoomTwips(const QSize& barTwips, qreal dpi);

 private:
  // Runs one move of the view; with no table open there is nothing to move.
  void Move(void (DataControl::*move)());
  QToolButton* AddButton(const char* name, const QString& text, const QString& accessibleName,
                         void (DataControl::*move)());

  std::unique_ptr<DataControl> control_;
  QLabel* caption_;
};

}  // namespace pelorin
