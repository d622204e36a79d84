#pragma once

#include "elements/element_table.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace pelorin {

class CommonDialog;
class DataControl;
class DataNavigator;
class FormulaDetailsArea;

// The calculator window: a formula typed into Text1 is weighed again at
// every change and its weight shown in Text2. It also carries the two
// facilities the server needs a window for: the data-source control
// dbChemical (the one view of the element table) and the CommonDialog.
//
// At its form's size every control stands at its twips; a user may make the
// window larger (never smaller), and the text boxes and the details take
// the room gained. No size is kept.
//
// The window holds the controls (the formula's details below the bar among
// them) and the three commands of its menus, nothing more: the weighing is
// calc's one weighing (Weigh) over an ElementTable on dbChemical, and what
// loading, exit and a close by the frame mean is decided by WindowSlot and
// the server.
class FrmChemical : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrmChemical(QWidget* parent = nullptr);
  ~FrmChemical() override;

  // The controls; the first use of one makes them all (see MakeControls).
  QLineEdit* Text1() const { MakeControls(); return text1_; }
  QLineEdit* Text2() const { MakeControls(); return text2_; }
  QLabel* Label1() const { MakeControls(); return label1_; }
  QLabel* Label2() const { MakeControls(); return label2_; }
  DataNavigator* dbChemical() const { return dbChemical_; }
  // The composition table and the note on skipped characters.
  FormulaDetailsArea& detailsArea() const {
    MakeControls();
    return *details_;
  }
  pelorin::CommonDialog& commonDialog() const { return *commonDialog_; }
  // The element view of dbChemical, for the lookups of the rest of the server.
  DataControl& elementView() const;

  // The menu commands, also reachable from code.
  void HelpContents();  // "目次(&C)" and F1: the help viewer at the contents
  void About();         // "ﾊﾞｰｼﾞｮﾝ情報(&A)...": the modal About box
  // Weighs Text1 again, for an element table bound anew under it; nothing
  // while the controls are not made (a window no user has seen).
  void WeighAgain();

  // The two lines of the About box, joined by a carriage return and a line feed.
  static QString AboutText();
  // The title of the About box: the application's title, the project name.
  static QString ApplicationTitle();

 signals:
  // "Velmoraの終了(&X)" was chosen, or Ctrl+Q pressed; what follows is the
  // server's business.
  void exitChosen();
  // "ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを開く(&O)..." was chosen: the server asks for an element
  // table and binds it.
  void openChosen();
  // The user closed the window by its frame (the close has been accepted).
  void closedByFrame();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void MakeControls();
  void MakeControls() const;
  void BuildMenus();
  void FitToDesktopFont();
  void PlaceGrowingControls();
  void Recalculate();
  void ShowWeight(const QString& weight);
  void ShowFailure(const QString& reason);

  ElementTable table_;
  std::unique_ptr<pelorin::CommonDialog> commonDialog_;
  DataNavigator* dbChemical_;
  // Made by MakeControls.
  bool controlsMade_ = false;
  QLabel* label1_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLineEdit* text2_ = nullptr;
  // Says why Text2 is empty when the weight could not be worked out; lies
  // in the free part of the client area, so the window keeps its size.
  QLabel* label3_ = nullptr;
  std::unique_ptr<FormulaDetailsArea> details_;
};

// The Japanese sentence the window shows when a weight cannot be worked out
// for `error` (a pelorin::Error or anything else derived from std::exception).
QString WeightFailureText(const std::exception& error);

}  // namespace pelorin
