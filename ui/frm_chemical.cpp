#include "ui/frm_chemical.h"

#include "platform/core/error.h"
#include "platform/core/number_text.h"
#include "platform/data/data_control.h"
#include "platform/dialogs/common_dialog.h"
#include "platform/forms/font_warm_up.h"
#include "platform/forms/twips.h"
#include "ui/cached_icon_style.h"
#include "ui/data_navigator.h"
#include "ui/formula_details_area.h"
#include "ui/menu_separator.h"
#include "ui/window_fonts.h"
#include "ui/window_icon.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <limits>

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

// What of each control follows the client area when the user makes the
// window larger than its form: the text boxes widen, the reason for a failed
// weight takes the free part below the bar; the captions and the bar stay.
constexpr Qt::Edges kWidens = Qt::RightEdge;
constexpr Qt::Edges kTakesTheRest = Qt::RightEdge | Qt::BottomEdge;

const QString kLabel1Caption = QStringLiteral("Chemical Formula:");
const QString kLabel2Caption = QStringLiteral("Molecular Weight:");
const QString kBarCaption = QStringLiteral("ChemicalFormula");

// Every window that is shown has its fonts fitted, and measuring the
// captions over and over is a good part of it; the fonts depend only on the
// desktop's font and the screen's density (the captions and places are
// fixed), so they are chosen once for each such pair. The text boxes' font
// is the window's, taken by the menus and the About box too, whose
// "Version 2.0" is read as well. The labels, the navigation bar and what
// lies below it get the captions' font. Answers the captions' font. The
// details' own caption is fitted when they are made: its Japanese text
// would have the font's fallback looked up before the window is mapped
// (callgrind over a start: 7.1 million instructions, a twelfth of it).
QFont ApplyWindowFonts(QWidget* window) {
  static QHash<QString, WindowFonts> chosen;
  const QFont desktop = window->font();
  const qreal dpi = forms::LogicalDpi(window);
  const QString key = desktop.key() + QLatin1Char('@') + QString::number(dpi);
  auto found = chosen.constFind(key);
  if (found == chosen.constEnd()) {
    const QSize bar = DataNavigator::CaptionRoomTwips(kDbChemical.size(), dpi);
    const CaptionPlace captions[] = {{kLabel1Caption, kLabel1.width(), kLabel1.height()},
                                     {kLabel2Caption, kLabel2.width(), kLabel2.height()},
                                     {kBarCaption, bar.width(), bar.height()}};
    found = chosen.insert(key, ChooseWindowFonts(desktop, dpi, captions, kText2.height()));
  }
  window->setFont(found->boxes);
  return found->captions;
}

QLabel* MakeLabel(QWidget* client, const char* name, const QString& text, const QRect& twips) {
  auto* label = new QLabel(text, client);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  forms::PlaceControl(label, twips);
  return label;
}

QLineEdit* MakeTextBox(QWidget* client, const char* name, const QRect& twips) {
  auto* box = new QLineEdit(client);
  box->setObjectName(QString::fromLatin1(name));
  // The whole text, however long: the toolkit's default limit would cut a
  // longer paste at 32,767 characters in silence and weigh the rest.
  box->setMaxLength(std::numeric_limits<int>::max());
  // No accessible name of its own: assistive technology names a text box
  // after the label whose buddy it is, so it hears the caption.
  forms::PlaceControl(box, twips);
  return box;
}

QMenu* MakeMenu(QMenuBar* bar, const char* name, const QString& caption) {
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  // The menu bar's entry is heard by its caption already; the open menu has
  // no title of its own to be heard by. The icon text is the caption without
  // the ampersand that marks its access key ("ﾌｧｲﾙ(&F)": "ﾌｧｲﾙ(F)").
  menu->setAccessibleName(menu->menuAction()->iconText());
  return menu;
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

// Qt sizes a menu by the whole-pixel widths of its captions, while its style
// measures them exactly when it draws them, leaves them a little less room
// beside a shortcut column, and cuts the middle out of one that is wider:
// with a large font the widest caption came out cut ("ﾊﾞｰｼﾞｮﾝ情…(A)...").
// The menu is widened by the largest shortfall of the measure, and by two
// characters for the room its style keeps to itself.
// Measuring a menu costs a load as much as the rest of the window; the
// widths depend only on the menu's font and captions, so each is measured
// once a font.
void KeepCaptionsWhole(QMenu* menu) {
  static QHash<QString, int> widths;
  const QString key = menu->objectName() + QLatin1Char('@') + menu->font().key() + QLatin1Char('@') +
                      QString::number(forms::LogicalDpi(menu));
  auto found = widths.constFind(key);
  if (found == widths.constEnd()) {
    const QFontMetrics whole(menu->font());
    const QFontMetricsF exact(menu->font());
    int shortfall = 0;
    for (const QAction* action : menu->actions()) {
      if (action->isSeparator() || action->text().isEmpty()) continue;
      const int drawn =
          static_cast<int>(std::ceil(exact.horizontalAdvance(QString(action->text()).remove(QLatin1Char('&')))));
      const int sized = whole.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, action->text()).width();
      shortfall = std::max(shortfall, drawn - sized);
    }
    found = widths.insert(key, menu->sizeHint().width() + shortfall + 2 * whole.averageCharWidth());
  }
  menu->setMinimumWidth(*found);
}

}  // namespace

FrmChemical::FrmChemical(QWidget* parent)
    : QMainWindow(parent),
      table_([this]() -> DataControl& { return elementView(); }),
      commonDialog_(std::make_unique<pelorin::CommonDialog>(this)) {
  UseCachedStandardIcons();
  setObjectName(QStringLiteral("frmChemical"));
  // Assistive technology names the window after its title; a minimized
  // window after its icon text, which is the title too.
  setWindowTitle(QStringLiteral("Velmora"));
  setWindowIconText(windowTitle());
  commonDialog_->setObjectName(QStringLiteral("CommonDialog"));

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("clientArea"));
  setCentralWidget(client);

  dbChemical_ = new DataNavigator(client);
  dbChemical_->setObjectName(QStringLiteral("dbChemical"));
  dbChemical_->setCaption(kBarCaption);
  forms::PlaceControl(dbChemical_, kDbChemical);
  client->installEventFilter(this);
}

bool FrmChemical::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::Resize) PlaceGrowingControls();
  return QMainWindow::eventFilter(watched, event);
}

// At the form's size every control stands at its twips; the room a user
// gives the window beyond it goes to the boxes and the details.
void FrmChemical::PlaceGrowingControls() {
  if (!controlsMade_) return;
  const QSize extra = forms::ExtraRoom(centralWidget(), kClientArea.size());
  forms::PlaceControl(text1_, kText1, extra, kWidens);
  forms::PlaceControl(text2_, kText2, extra, kWidens);
  forms::PlaceControl(label3_, kLabel3, extra, kTakesTheRest);
  details_->Grow(extra);
}

// A window loaded for a client is never shown, and its lookups need only
// dbChemical: the other controls and the menus, the fonts, the menus'
// widths and the window's place (which takes in the menu bar's height) are
// made at the polish before the first show, before a prompt over the
// window, or at the first use of a control. A text box lays out its text,
// and so fills the font database, as it is made: a start by the bus answers
// its first call in 24 ms rather than 35 (keystroke_bench --only cold).
void FrmChemical::MakeControls() const { const_cast<FrmChemical*>(this)->MakeControls(); }

void FrmChemical::MakeControls() {
  if (controlsMade_) return;
  controlsMade_ = true;
  // The boxes measure text as they are made: fontconfig must be read first
  // (font_warm_up.h).
  forms::WaitForWarmFonts();
  QWidget* client = centralWidget();
  // Labels first, so that the text boxes, which overlap their right ends by
  // a pixel, lie above them.
  label1_ = MakeLabel(client, "Label1", kLabel1Caption, kLabel1);
  label2_ = MakeLabel(client, "Label2", kLabel2Caption, kLabel2);
  text1_ = MakeTextBox(client, "Text1", kText1);
  text2_ = MakeTextBox(client, "Text2", kText2);
  label1_->setBuddy(text1_);
  label2_->setBuddy(text2_);
  setTabOrder(text1_, text2_);
  // The bar, made with the window, comes after the boxes among the client's
  // controls, as assistive technology lists them.
  dbChemical_->raise();

  label3_ = MakeLabel(client, "Label3", QString(), kLabel3);
  label3_->setWordWrap(true);
  label3_->setForegroundRole(QPalette::PlaceholderText);
  label3_->hide();
  details_ = std::make_unique<FormulaDetailsArea>(client);
  // A formula picked on the finder's page is weighed as if typed.
  details_->SetPick([this](const QString& formula) { text1_->setText(formula); });

  BuildMenus();
  text1_->setFocus();

  // Only a change of Text1 runs the calculation; setting Text2 runs nothing.
  connect(text1_, &QLineEdit::textChanged, this, &FrmChemical::Recalculate);
  FitToDesktopFont();
}

FrmChemical::~FrmChemical() = default;

DataControl& FrmChemical::elementView() const { return dbChemical_->control(); }

void FrmChemical::BuildMenus() {
  QMenu* file = MakeMenu(menuBar(), "mnuFile", QStringLiteral("ﾌｧｲﾙ(&F)"));
  MakeSeparator(file, "mnuFile1", true);
  QAction* open = MakeAction(file, "mnuFileOpenItem", QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを開く(&O)..."));
  // Ctrl+O opens a file on the desktop; the window holds it too, as F1.
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  addAction(open);
  connect(open, &QAction::triggered, this, &FrmChemical::openChosen);
  QAction* exit = MakeAction(file, "mnuFileExitItem", QStringLiteral("Velmoraの終了(&X)"));
  connect(exit, &QAction::triggered, this, &FrmChemical::exitChosen);
  // Ctrl+Q ends a desktop program; the entry itself keeps no shortcut of its
  // own, so the key belongs to the window and runs the same command.
  auto* quit = new QAction(this);
  quit->setObjectName(QStringLiteral("quitKey"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  addAction(quit);
  connect(quit, &QAction::triggered, this, &FrmChemical::exitChosen);

  QMenu* help = MakeMenu(menuBar(), "mnuHelp", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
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

void FrmChemical::FitToDesktopFont() {
  const QFont captionFont = ApplyWindowFonts(this);
  for (QWidget* caption : std::initializer_list<QWidget*>{label1_, label2_, dbChemical_, label3_})
    caption->setFont(captionFont);
  details_->SetCaptionFont(captionFont);
  for (QAction* entry : menuBar()->actions()) {
    // A menu opens as a window of its own, which takes no font from the one
    // it belongs to unless given it.
    QMenu* menu = entry->menu();
    if (!menu) continue;
    menu->setFont(menuBar()->font());
    // Measured as it opens, before it takes its size: nothing else shapes
    // its captions before that, and the window is mapped sooner (callgrind
    // over a start: 5.9 million instructions, a sixteenth of it).
    connect(menu, &QMenu::aboutToShow, menu, [menu] { KeepCaptionsWhole(menu); });
  }
  forms::PlaceClientArea(this, centralWidget(), kClientArea);
}

bool FrmChemical::event(QEvent* event) {
  // Qt asks every new widget to polish itself once the event loop runs; the
  // window is polished when it is first shown instead, or when it is needed
  // before (MakeControls), so that a client's server never makes what only
  // a user sees.
  if (event->type() == QEvent::PolishRequest) return true;
  if (event->type() == QEvent::Polish) MakeControls();
  return QMainWindow::event(event);
}

void FrmChemical::WeighAgain() {
  if (controlsMade_) Recalculate();
}

void FrmChemical::Recalculate() {
  // The weighing rewrites the brackets of the text it is given; weighing a
  // copy keeps Text1 as the user typed it and raises no second change.
  QString formula = text1_->text();
  QString weight;
  Weighing weighing;
  try {
    weighing = Weigh(formula, table_, FormulaDetailsArea::Request());
    weight = GeneralNumberText(weighing.weight, 15, QLocale());
  } catch (const std::exception& error) {
    details_->Clear();
    // An exception must not leave a Qt event handler, and a modal box on
    // every keystroke would make the window unusable: say why in the window
    // and let the user go on typing.
    ShowFailure(WeightFailureText(error));
    return;
  }
  ShowWeight(weight);
  details_->Show(weighing, formula, table_);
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
  box.setFont(font());  // a window of its own: "2.0" in the window's clear font
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// The icon is given at the first show, before the window is mapped: a
// window loaded for a client and never shown needs none, and its decoding
// would lengthen every start by a client (callgrind over a start: about
// 10 million instructions, an eighth of the start).
void FrmChemical::showEvent(QShowEvent* event) {
  if (windowIcon().cacheKey() != WindowIcon().cacheKey()) setWindowIcon(WindowIcon());
  QMainWindow::showEvent(event);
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
