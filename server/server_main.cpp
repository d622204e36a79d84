#include "server/server_main.h"

#include "server/chemical_substance.h"
#include "ui/frm_chemical.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

namespace pelorin {

namespace {

// A box is for a user who can see it: not on a display that only draws into
// memory, where a modal box would wait for ever.
bool UserCanSeeWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

ChemicalServer::ChemicalServer(const QStringList& arguments) : host_(Describe(), arguments) {
  window_.LoadedChanged = [this](bool loaded) { host_.SetWindowLoaded(loaded); };
  window_.ShownChanged = [this](bool shown) { host_.SetWindowShown(shown); };
  window_.HeldByClients = [this] { return host_.ClientObjects() > 0; };
  window_.ExitCommand = [this] { ExitCommand(); };
  window_.ClosedByFrame = [this] {
    userHasLeft_ = true;
    ReleaseWhenUserHasLeft();
  };
  recheck_.setSingleShot(true);
  recheck_.setInterval(1000);
  QObject::connect(&recheck_, &QTimer::timeout, [this] { ReleaseWhenUserHasLeft(); });
}

automation::ServerDescription ChemicalServer::Describe() {
  automation::ServerDescription d;
  d.classDescription = ChemicalSubstanceClass();
  d.create = [this]() -> std::unique_ptr<automation::Dispatch> {
    return std::make_unique<ChemicalSubstance>(window_);
  };
  d.main = [this] { Main(); };
  d.reportError = [](const Error& error) {
    if (!UserCanSeeWindows()) return;
    QMessageBox box(QMessageBox::Critical, FrmChemical::ApplicationTitle(),
                    QStringLiteral("Velmora を開始できませんでした。\r\n%1").arg(error.message()));
    box.exec();
  };
  // Nobody sees the window and no client holds an object: the server's own
  // object goes, which ends the process, without putting back a path that
  // was stored after it read its own.
  d.idle = [this] {
    if (gSubstance) gSubstance->KeepNewerStoredPath();
    gSubstance.reset();
    window_.Unload();
  };
  d.activate = [this] { Activate(); };
  d.releaseTogether = &ChemicalSubstance::ReleaseTogether;
  return d;
}

void ChemicalServer::Main() {
  gSubstance = host_.CreateObjectAs<ChemicalSubstance>();
  gSubstance->NoteStoredPath();
  if (host_.StartMode() == 1)
    window_.Hide();
  else
    window_.Show();
}

void ChemicalServer::ExitCommand() {
  // The user leaves: the window goes out of sight, and with gSubstance's
  // final release, unless clients' objects still weigh with its binding;
  // the last of their releases unloads it then.
  window_.Hide();
  gSubstance.reset();
  if (!window_.IsInUse()) window_.Unload();
}

void ChemicalServer::Activate() {
  userHasLeft_ = false;
  if (!gSubstance) {
    gSubstance = host_.CreateObjectAs<ChemicalSubstance>();
    gSubstance->NoteStoredPath();
  } else if (!window_.IsLoaded()) {
    gSubstance->LoadWindow();
  }
  window_.Activate();
}

void ChemicalServer::ReleaseWhenUserHasLeft() {
  if (!userHasLeft_ || !gSubstance) return;
  if (host_.ClientObjects() > 0) {
    // Look again after the clients' objects are gone.
    recheck_.start();
    return;
  }
  gSubstance.reset();
}

}  // namespace pelorin
