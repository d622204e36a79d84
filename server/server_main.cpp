#include "server/server_main.h"

#include "server/chemical_substance.h"
#include "ui/frm_chemical.h"

#include <QMessageBox>
#include <QTimer>

namespace pelorin {

ChemicalServer::ChemicalServer(const QStringList& arguments) : host_(Describe(), arguments) {
  window_.LoadedChanged = [this](bool loaded) { host_.SetWindowLoaded(loaded); };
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
    QMessageBox box(QMessageBox::Critical, FrmChemical::ApplicationTitle(),
                    QStringLiteral("Velmora を開始できませんでした。\r\n%1").arg(error.message()));
    box.exec();
  };
  // A server started for a client has no window a user could close, so it
  // ends by itself once no client has held an object for a while.
  d.idle = [this] { gSubstance.reset(); };
  return d;
}

void ChemicalServer::Main() {
  gSubstance = host_.CreateObject();
  if (host_.StartMode() == 1)
    window_.Hide();
  else
    window_.Show();
}

void ChemicalServer::ExitCommand() { gSubstance.reset(); }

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
