// Draws the window as a user sees it, restored, with a formula typed, and
// saves a picture of that part of the screen: the picture in docs/ is made
// with it. Run under an X server (xvfb-run), with the element table beside
// the program:
//   frm_chemical_snapshot [--font FONT] [--size WxH] out.png [formula]
//       [file|help|about|isotopes[=ION] [resolution=R] [zoom=MASS]|finder=MZ|bench[=MASS]|
//        reaction=EQUATION[|MASS]]
// The optional last argument opens that menu, or the About box, in the
// picture, or turns to the page of the isotope pattern, of the ion ION, or
// to the page 実験 with MASS typed, or to its reaction table with EQUATION
// balanced and MASS given to its first row.
// --font stands in for the desktop's font, in QFont::fromString's form
// ("DejaVu Sans,14"), where no desktop sets one; QT_SCALE_FACTOR gives a
// denser screen. --size makes the window that large, as a user's drag of
// its frame does.
#include "platform/core/error.h"
#include "platform/data/data_control.h"
#include "platform/translation/toolkit_translation.h"
#include "ui/bench_page.h"
#include "ui/formula_details_area.h"
#include "ui/finder_page.h"
#include "ui/frm_chemical.h"
#include "ui/isotope_page.h"
#include "ui/profile_plot.h"
#include "ui/reaction_sheet.h"
#include "ui/window_slot.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  pelorin::translation::InstallToolkitTranslation();
  QStringList args = app.arguments();
  if (args.size() > 2 && args.at(1) == QLatin1String("--font")) {
    QFont desktop;
    if (!desktop.fromString(args.at(2))) {
      qCritical("not a font: %s", qPrintable(args.at(2)));
      return 2;
    }
    QApplication::setFont(desktop);
    args.remove(1, 2);
  }
  QSize enlarged;
  if (args.size() > 2 && args.at(1) == QLatin1String("--size")) {
    const QStringList sides = args.at(2).split(u'x');
    if (sides.size() == 2) enlarged = QSize(sides[0].toInt(), sides[1].toInt());
    if (enlarged.isEmpty()) {
      qCritical("not a size: %s", qPrintable(args.at(2)));
      return 2;
    }
    args.remove(1, 2);
  }
  if (args.size() < 2) {
    qCritical("usage: frm_chemical_snapshot [--font FONT] [--size WxH] out.png [formula] [file|help|about|"
              "isotopes[=ION] [resolution=R] [zoom=MASS]|finder=MZ|bench[=MASS]|reaction=EQUATION[|MASS]]");
    return 2;
  }
  pelorin::WindowSlot slot;
  pelorin::FrmChemical& window = slot.Window();
  window.elementView().DatabaseName =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/chemical.mdb");
  try {
    window.elementView().Refresh();
  } catch (const pelorin::Error& error) {
    qWarning("%s", error.what());
  }
  slot.Show();
  window.showNormal();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  if (enlarged.isValid()) window.resize(enlarged);
  window.activateWindow();
  QTest::qWait(300);
  if (args.size() > 2) window.Text1()->setText(args.at(2));
  QRect area = window.frameGeometry();
  if (args.size() > 3 && args.at(3) == QLatin1String("about")) {
    bool saved = false;
    QTimer::singleShot(500, &window, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box) {
        const QRect r = box->frameGeometry().united(window.frameGeometry());
        saved = window.screen()->grabWindow(0, r.x() - 8, r.y() - 8, r.width() + 16, r.height() + 16)
                    .save(args.at(1));
        box->close();
      }
    });
    window.About();
    return saved ? 0 : 1;
  }
  const QString bench = args.value(3).section(u'=', 1);
  if (args.size() > 3 && (args.at(3).startsWith(QLatin1String("bench")) || args.at(3).startsWith(QLatin1String("reaction")))) {
    // The pages alone, in the room an enlarged window gives them.
    QTabWidget* pages = window.detailsArea().pages();
    pages->resize(pages->width() + 420, pages->height() + 200);
    pelorin::BenchPage* page = window.detailsArea().bench();
    pages->setCurrentWidget(page);
    if (args.at(3).startsWith(QLatin1String("bench"))) {
      page->quantity(pelorin::Dimension::Mass)->setText(bench);
    } else {
      page->parts()->setCurrentIndex(2);
      page->reaction()->equation()->setText(bench.section(u'|', 0, 0));
      page->reaction()->Balance();
      if (bench.contains(u'|')) page->reaction()->grid()->item(0, pelorin::ReactionSheet::Mass)->setText(bench.section(u'|', 1));
    }
    QTest::qWait(300);
    return pages->grab().save(args.at(1)) ? 0 : 1;
  } else if (args.size() > 3 && args.at(3).startsWith(QLatin1String("isotopes"))) {
    window.detailsArea().pages()->setCurrentIndex(1);
    if (args.at(3).contains(u'=')) window.detailsArea().isotopes()->ion()->setCurrentText(args.at(3).section(u'=', 1));
    // resolution=1M chooses a resolving power; zoom=MASS the cluster at MASS.
    for (const QString& more : args.mid(4)) {
      if (more.startsWith(QLatin1String("resolution=")))
        window.detailsArea().isotopes()->resolvingPower()->setCurrentText(more.section(u'=', 1));
      if (more.startsWith(QLatin1String("zoom=")))
        window.detailsArea().isotopes()->profilePlot()->Zoom(more.section(u'=', 1).toDouble());
    }
  } else if (args.size() > 3 && args.at(3).startsWith(QLatin1String("finder="))) {
    window.detailsArea().pages()->setCurrentIndex(2);
    window.detailsArea().finder()->massToCharge()->setText(args.at(3).section(u'=', 1));
  } else if (args.size() > 3) {
    const QString name = args.at(3) == QLatin1String("help") ? "mnuHelp" : "mnuFile";
    auto* menu = window.findChild<QMenu*>(name);
    const QRect entry = window.menuBar()->actionGeometry(menu->menuAction());
    menu->popup(window.menuBar()->mapToGlobal(entry.bottomLeft()));
    if (!QTest::qWaitForWindowExposed(menu)) return 1;
    area = area.united(menu->geometry());
  }
  QTest::qWait(300);
  const QPixmap shot = window.screen()->grabWindow(0, area.x() - 8, area.y() - 8,
                                                   area.width() + 16, area.height() + 16);
  return shot.save(args.at(1)) ? 0 : 1;
}
