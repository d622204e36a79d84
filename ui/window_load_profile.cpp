// Loads and unloads the server's window many times over, offscreen, and
// prints what one load and one unload cost: the program to run under perf
// or callgrind when the window's construction is to be made cheaper.
//
//   window_load_profile [cycles]
#include "ui/frm_chemical.h"
#include "ui/window_slot.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
  pelorin::WindowSlot slot;
  // One load first, so that what is done once per process stays out.
  slot.Load();
  slot.Unload();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  qint64 loadNs = 0;
  qint64 unloadNs = 0;
  QElapsedTimer timer;
  for (int i = 0; i < cycles; ++i) {
    timer.start();
    slot.Load();
    // The server goes back to its event loop after a creation, which runs
    // what the load posted (layout requests, polish).
    QCoreApplication::sendPostedEvents();
    loadNs += timer.nsecsElapsed();
    timer.start();
    slot.Unload();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    unloadNs += timer.nsecsElapsed();
  }
  std::printf("%d cycles: load %.1f us, unload %.1f us (means)\n", cycles,
              loadNs / 1000.0 / cycles, unloadNs / 1000.0 / cycles);
  return 0;
}
