#pragma once

#include "platform/automation/host/server_host.h"
#include "ui/window_slot.h"

#include <QTimer>

#include <memory>

namespace pelorin {

// The server process: its one window, the host, and the server's own object
// gSubstance. Main makes that object, and Activate again when it has gone;
// the exit command releases it, and so do the user's close by the frame
// once no client holds an object, and the host's idle step.
class ChemicalSubstance;

class ChemicalServer {
 public:
  explicit ChemicalServer(const QStringList& arguments);

  // Runs the host: registration, Main, then serving until nothing is left.
  int Exec() { return host_.Exec(); }

  // The start-up procedure: creates gSubstance directly, then shows the
  // window to a user or keeps it hidden for a client.
  void Main();
  // "Velmoraの終了(&X)": releases gSubstance, and does nothing more.
  void ExitCommand();
  // A user's second start asked for the window: it is shown to the user,
  // loaded and bound again first when it had gone.
  void Activate();

 private:
  automation::ServerDescription Describe();
  void ReleaseWhenUserHasLeft();

  WindowSlot window_;
  automation::ServerHost host_;
  std::shared_ptr<ChemicalSubstance> gSubstance;
  // The user closed the window by its frame: once no client holds an object,
  // the server's own object is released as the exit command would.
  bool userHasLeft_ = false;
  QTimer recheck_;
};

}  // namespace pelorin
