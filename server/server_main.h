#pragma once

#include "platform/automation/dispatch.h"
#include "platform/automation/server_host.h"
#include "ui/window_slot.h"

#include <QTimer>

#include <memory>

namespace pelorin {

// The server process: its one window, the host, and the server's own object
// gSubstance, held from Main until the exit command.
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

 private:
  automation::ServerDescription Describe();
  void ReleaseWhenUserHasLeft();

  WindowSlot window_;
  automation::ServerHost host_;
  std::shared_ptr<automation::Dispatch> gSubstance;
  // The user closed the window by its frame: once no client holds an object,
  // the server's own object is released as the exit command would.
  bool userHasLeft_ = false;
  QTimer recheck_;
};

}  // namespace pelorin
