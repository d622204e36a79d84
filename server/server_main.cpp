#include "server/server_main.h"

#include "platform/core/error.h"
#include "server/chemical_substance.h"
#include "ui/error_box.h"
#include "ui/frm_chemical.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

namespace pelorin {

namespace {

// A box or a prompt is for a user who can see it: on a real display (X11,
// Wayland), not on one that only draws into memory, where a modal box would
// wait for ever.
bool UserCanSeeWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

const QString kNoElementTable = QStringLiteral(
    "このファイルは元素表として開けませんでした。表 ATOMS のある Access のデータベースファイルを選んでください。");

}  // namespace

ChemicalServer::ChemicalServer(const QStringList& arguments) : host_(Describe(), arguments) {
  window_.LoadedChanged = [this](bool loaded) { host_.SetWindowLoaded(loaded); };
  window_.ShownChanged = [this](bool shown) { host_.SetWindowShown(shown); };
  window_.HeldByClients = [this] { return host_.ClientObjects() > 0; };
  window_.ExitCommand = [this] { ExitCommand(); };
  window_.OpenCommand = [this] { OpenCommand(); };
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
    return std::make_unique<ChemicalSubstance>(window_, creatingForUser_ ? TellUser() : TellBadFile(),
                                               NobodyToAsk());
  };
  d.main = [this] { Main(); };
  d.reportError = [](const Error& error) {
    if (!UserCanSeeWindows()) return;
    ShowErrorBox(nullptr, QMessageBox::Critical, QStringLiteral("Velmora を開始できませんでした。"), error);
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

TellBadFile ChemicalServer::TellUser() {
  return [this](const Error& error) {
    ShowErrorBox(&window_.Window(), QMessageBox::Warning, kNoElementTable, error);
  };
}

TellNotAsked ChemicalServer::NobodyToAsk() {
  // On a real display the user at the desktop who runs a client sees the
  // prompt, over the hidden window, and the client's creation waits for the
  // answer. Where nobody can see it, a prompt would hold the creation, and
  // every call after it, for ever.
  if (host_.StartMode() != 1 || userHasSeenWindow_ || UserCanSeeWindows()) return {};
  return [this](const QString& missingFile) {
    fileNotAsked_ = true;
    if (toldNotAsked_) return;
    toldNotAsked_ = true;
    automation::ServerHost::ReportOnStderr(Error(
        ErrorCode::NoElementTable,
        QStringLiteral("The element table file %1 is missing, and a server started for a client asks nobody for "
                       "another: its objects have no element table until a user's start of chemical asks for one")
            .arg(missingFile)));
  };
}

void ChemicalServer::CreateSubstance(bool forUser) {
  creatingForUser_ = forUser;
  const auto done = qScopeGuard([this] { creatingForUser_ = false; });
  gSubstance = host_.CreateObjectAs<ChemicalSubstance>();
  gSubstance->NoteStoredPath();
}

void ChemicalServer::Main() {
  // Only a user can be asked again for a file that is no element table; for
  // a client the start ends on it, with one line on stderr. A missing file is
  // asked for wherever a user can answer (NobodyToAsk).
  const bool forClient = host_.StartMode() == 1;
  CreateSubstance(!forClient);
  if (forClient)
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
  userHasSeenWindow_ = true;
  if (!gSubstance) {
    CreateSubstance(true);
  } else if (!window_.IsLoaded() || fileNotAsked_) {
    // The user who came to see the window can be asked for the file that
    // nobody was asked for while it was hidden.
    fileNotAsked_ = false;
    gSubstance->LoadWindow(TellUser());
  }
  window_.Activate();
}

void ChemicalServer::OpenCommand() {
  // The entry is on the user's window, which the server's own object holds.
  if (!gSubstance) return;
  // The figures in sight are the table's that is bound when this ends,
  // whichever way it ends: clients already weigh with it.
  const auto weighAgain = qScopeGuard([this] { window_.Window().WeighAgain(); });
  try {
    gSubstance->ChooseDataBaseFile(TellUser());
  } catch (const Error& error) {
    // A menu command may not let an error leave the toolkit's handler: the
    // pick bound but not stored, or the file changed after it was tried.
    ShowErrorBox(&window_.Window(), QMessageBox::Warning,
                 error.code() == ErrorCode::Settings ? QStringLiteral("元素表のファイルを記憶できませんでした。")
                                                     : kNoElementTable,
                 error);
  }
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
