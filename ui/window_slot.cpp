#include "ui/window_slot.h"

#include "ui/frm_chemical.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace pelorin {

void WindowSlot::Deleter::operator()(FrmChemical* window) const { delete window; }

WindowSlot::WindowSlot() : buildAhead_(std::make_unique<QTimer>()) {
  buildAhead_->setSingleShot(true);
  buildAhead_->setInterval(0);
  QObject::connect(buildAhead_.get(), &QTimer::timeout, [this] {
    if (!window_) BuildAhead();
  });
}

void WindowSlot::BuildAhead() {
  if (spare_ && spareKey_ == BuildKey()) return;
  spare_.reset(new FrmChemical);
  spareKey_ = BuildKey();
}

// The slot outlives every event loop of the process, so a window still
// loaded here is deleted at once rather than left to an event loop.
WindowSlot::~WindowSlot() = default;

FrmChemical& WindowSlot::Window() {
  Load();
  return *window_;
}

void WindowSlot::Load() {
  if (window_) return;
  if (spare_ && spareKey_ != BuildKey()) spare_.reset();
  window_ = spare_ ? std::move(spare_) : std::unique_ptr<FrmChemical, Deleter>(new FrmChemical);
  shown_ = false;
  QObject::connect(window_.get(), &FrmChemical::exitChosen, window_.get(),
                   [this] { OnExitChosen(); });
  QObject::connect(window_.get(), &FrmChemical::closedByFrame, window_.get(),
                   [this] { OnClosedByFrame(); });
  QObject::connect(window_.get(), &FrmChemical::openChosen, window_.get(), [this] {
    if (OpenCommand) OpenCommand();
  });
  if (LoadedChanged) LoadedChanged(true);
}

bool WindowSlot::IsShown() const { return window_ && window_->isVisible(); }

void WindowSlot::Show() {
  Load();
  if (!shown_) {
    shown_ = true;
    window_->showMinimized();
  } else {
    window_->show();
  }
  TellShown();
}

void WindowSlot::Hide() {
  Load();
  window_->hide();
  TellShown();
}

void WindowSlot::Activate() {
  Show();
  window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window_->show();
  window_->raise();
  window_->activateWindow();
  TellShown();
}

void WindowSlot::TellShown() {
  const bool shown = IsShown();
  if (shown == toldShown_) return;
  toldShown_ = shown;
  if (ShownChanged) ShownChanged(shown);
}

void WindowSlot::Unload() {
  if (!window_) return;
  FrmChemical* window = window_.release();
  shown_ = false;
  window->hide();
  // Detach before deleting: the caller may be one of the window's own
  // handlers (the exit command runs inside the menu's event handling), so
  // the window must outlive the current event and cannot call back here.
  QObject::disconnect(window, nullptr, nullptr, nullptr);
  window->deleteLater();
  TellShown();
  if (LoadedChanged) LoadedChanged(false);
  BuildAheadLater();
}

void WindowSlot::BuildAheadLater() {
  if (!spare_ && QCoreApplication::instance()) buildAhead_->start();
}

// What a new window takes from its surroundings when it is built.
QString WindowSlot::BuildKey() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return QApplication::font().key() + QLatin1Char('@') +
         QString::number(screen ? screen->logicalDotsPerInch() : 0.0);
}

void WindowSlot::OnExitChosen() {
  if (ExitCommand) ExitCommand();
}

void WindowSlot::OnClosedByFrame() {
  // Closing by the frame runs none of the window's commands and releases
  // nothing: it unloads the window and lets the server know.
  Unload();
  if (ClosedByFrame) ClosedByFrame();
}

}  // namespace pelorin
