#include "ui/frm_chemical.h"

#include "calc/formula_details.h"
#include "platform/core/error.h"
#include "platform/core/number_text.h"
#include "platform/data/data_control.h"
#include "platform/dialogs/common_dialog.h"
#include "platform/forms/twips.h"
#include "ui/data_navigator.h"
#include "ui/formula_details_area.h"
#include "ui/menu_separator.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <optional>
#include <utility>

namespace pelorin {

namespace {

// Places in twips on the client area, and the client area on the screen.
const QRect kClientArea(1140, 1800, 6780, 4125);
const QRect kLabel1(240, 360, 1815, 255);
const QRect kText1(2040, 360, 1815, 375);
const QRect kLabel2(240, 840, 1455, 255);
const QRect kText2(2040, 840, 1815, 375);
const QRect kDbChemical(120, 1920, 3135, 375);
const QRect kLabel3(240, 2520, 6300, 1215);

const QString kLabel1Caption = QStringLiteral("Chemical Formula:");
const QString kLabel2Caption = QStringLiteral("Molecular Weight:");

// The controls' places are fixed in twips, but the desktop's font is the
// user's: shrink the client area's font, half a point at a time, until both
// label captions fit their labels, so that neither is cut off.
//
// Every creation of an object loads the window afresh, and measuring the
// captions over and over is a good part of a load; the answer depends only
// on the starting font and the screen's density (the captions and places
// are fixed), so it is worked out once for each such pair. Set on the
// client before its controls exist, the font is taken by them as they are
// made rather than laid out again by each of them afterwards.
void FitClientFont(QWidget* client) {
  struct Fitted {
    bool shrunk = false;
    qreal pointSize = 0;
  };
  static QHash<QString, Fitted> fitted;

  QFont font = client->font();
  const qreal dpi = forms::LogicalDpi(client);
  const QString key = font.key() + QLatin1Char('@') + QString::number(dpi);
  auto found = fitted.constFind(key);
  if (found == fitted.constEnd()) {
    const std::pair<QString, int> captions[] = {
        {kLabel1Caption, forms::TwipsToPixels(kLabel1.width(), dpi)},
        {kLabel2Caption, forms::TwipsToPixels(kLabel2.width(), dpi)}};
    auto fits = [&] {
      const QFontMetrics metrics(font);
      for (const auto& [text, width] : captions)
        if (metrics.horizontalAdvance(text) > width) return false;
      return true;
    };
    Fitted result;
    while (!fits() && font.pointSizeF() > 6) {
      font.setPointSizeF(font.pointSizeF() - 0.5);
      result = {true, font.pointSizeF()};
    }
    found = fitted.insert(key, result);
  }
  if (found->shrunk) font.setPointSizeF(found->pointSize);
  client->setFont(font);
}

// The window's icon, decoded once for the process: every creation of an
// object loads the window afresh, and the picture never changes. Dropped
// with the application object, since no pixmap may outlive it.
const QIcon& WindowIcon() {
  static std::optional<QIcon> icon;
  if (!icon) {
    QIcon decoded(QStringLiteral(":/pelorin/icons/pelorin-chemical.png"));
    // Decode now rather than at the first use by each window.
    for (const QSize& size : decoded.availableSizes()) (void)decoded.pixmap(size);
    icon = std::move(decoded);
    qAddPostRoutine([] { icon.reset(); });
  }
  return *icon;
}

QLabel* MakeLabel(QWidget* client, const char* name, const QString& text, const QRect& twips) {
  auto* label = new QLabel(text, client);
  label->setObjectName(QString::fromLatin1(name));
  label->setAccessibleName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  forms::PlaceControl(label, twips);
  return label;
}

QLineEdit* MakeTextBox(QWidget* client, const char* name, const QRect& twips) {
  auto* box = new QLineEdit(client);
  box->setObjectName(QString::fromLatin1(name));
  box->setAccessibleName(QString::fromLatin1(name));
  forms::PlaceControl(box, twips);
  return box;
}

QAction* MakeAction(QMenu* menu, const char* name, const QString& caption) {
  auto* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// A separator entry. Qt hides a separator that begins a menu unless the menu
// is told not to collapse them, and even then lays it under the menu's
// frame; the file menu does begin with one, so that one is drawn by a
// widget of its own.
QAction* MakeSeparator(QMenu* menu, const char* name, bool first) {
  menu->setSeparatorsCollapsible(false);
  QAction* separator = nullptr;
  if (first) {
    separator = new MenuSeparatorAction(menu);
    menu->addAction(separator);
  } else {
    separator = menu->addSeparator();
  }
  separator->setObjectName(QString::fromLatin1(name));
  return separator;
}

}  // namespace

FrmChemical::FrmChemical(QWidget* parent)
    : QMainWindow(parent),
      table_([this]() -> DataControl& { return elementView(); }),
      commonDialog_(std::make_unique<pelorin::CommonDialog>(this)) {
  setObjectName(QStringLiteral("frmChemical"));
  setAccessibleName(QStringLiteral("frmChemical"));
  setWindowTitle(QStringLiteral("Velmora"));
  setWindowIcon(WindowIcon());
  commonDialog_->setObjectName(QStringLiteral("CommonDialog"));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("clientArea"));
  setCentralWidget(client);

  FitClientFont(client);
  // Labels first, so that the text boxes, which overlap their right ends by
  // a pixel, lie above them.
  label1_ = MakeLabel(client, "Label1", kLabel1Caption, kLabel1);
  label2_ = MakeLabel(client, "Label2", kLabel2Caption, kLabel2);
  text1_ = MakeTextBox(client, "Text1", kText1);
  text2_ = MakeTextBox(client, "Text2", kText2);
  label1_->setBuddy(text1_);
  label2_->setBuddy(text2_);
  setTabOrder(text1_, text2_);

  dbChemical_ = new DataNavigator(client);
  dbChemical_->setObjectName(QStringLiteral("dbChemical"));
  dbChemical_->setCaption(QStringLiteral("ChemicalFormula"));
  forms::PlaceControl(dbChemical_, kDbChemical);

  label3_ = MakeLabel(client, "Label3", QString(), kLabel3);
  label3_->setWordWrap(true);
  label3_->setForegroundRole(QPalette::PlaceholderText);
  label3_->hide();
  details_ = std::make_unique<FormulaDetailsArea>(client);

  BuildMenus();
  forms::PlaceClientArea(this, client, kClientArea);
  text1_->setFocus();

  // Only a change of Text1 runs the calculation; setting Text2 runs nothing.
  connect(text1_, &QLineEdit::textChanged, this, &FrmChemical::Recalculate);
}

FrmChemical::~FrmChemical() = default;

DataControl& FrmChemical::elementView() const { return dbChemical_->control(); }

void FrmChemical::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  file->setObjectName(QStringLiteral("mnuFile"));
  file->menuAction()->setObjectName(QStringLiteral("mnuFile"));
  MakeSeparator(file, "mnuFile1", true);
  QAction* exit = MakeAction(file, "mnuFileExitItem", QStringLiteral("Velmoraの終了(&X)"));
  connect(exit, &QAction::triggered, this, &FrmChemical::exitChosen);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  help->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
  QAction* contents = MakeAction(help, "mnuHelpIndexItem", QStringLiteral("目次(&C)"));
  contents->setShortcut(QKeySequence(Qt::Key_F1));
  // Added to the window as well, so F1 reaches it from any control while the
  // window is active, not only through the menu bar.
  addAction(contents);
  connect(contents, &QAction::triggered, this, &FrmChemical::HelpContents);
  MakeSeparator(help, "mnuHelp1", false);
  QAction* about = MakeAction(help, "mnuHelpAboutItem", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));
  connect(about, &QAction::triggered, this, &FrmChemical::About);
}

void FrmChemical::Recalculate() {
  // FormulaWeight rewrites the brackets of the text it is given; weighing a
  // copy keeps Text1 as the user typed it and raises no second change.
  QString formula = text1_->text();
  QString weight;
  FormulaDetails details;
  try {
    details = FormulaWeightDetails(formula, table_);
    weight = GeneralNumberText(details.weight, 15, QLocale());
  } catch (const std::exception& error) {
    details_->Clear();
    // An exception must not leave a Qt event handler, and a modal box on
    // every keystroke would make the window unusable: say why in the window
    // and let the user go on typing.
    ShowFailure(WeightFailureText(error));
    return;
  }
  ShowWeight(weight);
  details_->Show(details);
}

void FrmChemical::ShowWeight(const QString& weight) {
  text2_->setText(weight);
  text2_->setToolTip(QString());
  text2_->setAccessibleDescription(QString());
  label3_->clear();
  label3_->hide();
}

void FrmChemical::ShowFailure(const QString& reason) {
  text2_->clear();
  text2_->setToolTip(reason);
  text2_->setAccessibleDescription(reason);
  label3_->setText(reason);
  label3_->show();
}

void FrmChemical::HelpContents() {
  // Command 3 opens the help file at its contents; the viewer runs by itself.
  commonDialog_->HelpCommand = 3;
  commonDialog_->HelpFile = QStringLiteral("Chemical.hlp");
  commonDialog_->ShowHelp();
}

QString FrmChemical::AboutText() {
  return QStringLiteral("Velmora Version 2.0\r\nCopyright (C) 2026 Pelorin");
}

QString FrmChemical::ApplicationTitle() { return QStringLiteral("Pelorin"); }

void FrmChemical::About() {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), AboutText(), QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void FrmChemical::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closedByFrame();
}

QString WeightFailureText(const std::exception& error) {
  const auto* ours = dynamic_cast<const Error*>(&error);
  switch (ours ? ours->code() : ErrorCode::Automation) {
    case ErrorCode::NoElementTable:
      return QStringLiteral("元素表のデータベースファイルが開かれていないため、分子量を計算できません。");
    case ErrorCode::Overflow:
      return QStringLiteral("化学式が長すぎるか数値が大きすぎるため、分子量を計算できません。");
    case ErrorCode::Database:
      return QStringLiteral("元素表のデータベースファイルを読み取れないため、分子量を計算できません。");
    default:
      return QStringLiteral("分子量を計算できません。");
  }
}

}  // namespace pelorin
