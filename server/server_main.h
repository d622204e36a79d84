#pragma once

#include "elements/database_location.h"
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
  // loaded and bound again first when it had gone, or when its file went
  // unasked while nobody saw it (the user is asked now).
  void Activate();
  // "ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを開く(&O)...": the user picks the element table for the
  // server's own object, which binds and stores it at once.
  void OpenCommand();

 private:
  automation::ServerDescription Describe();
  void ReleaseWhenUserHasLeft();
  // Shows the user the engine's error for a file that is no element table,
  // in a box over the window.
  TellBadFile TellUser();
  // What a creation does with a missing file when nobody can see a prompt:
  // a process started for a client where no user can answer a prompt (no
  // real display) and whose window no user has been shown says why once on
  // stderr and asks nobody. Empty (prompt) otherwise.
  TellNotAsked NobodyToAsk();
  // Makes the server's own object; for a user, who can be asked again when
  // the file is no element table.
  void CreateSubstance(bool forUser);

  WindowSlot window_;
  automation::ServerHost host_;
  std::shared_ptr<ChemicalSubstance> gSubstance;
  // The user closed the window by its frame: once no client holds an object,
  // the server's own object is released as the exit command would.
  bool userHasLeft_ = false;
  QTimer recheck_;
  // While set, a creation is a user's: a bad file is shown and asked again
  // for rather than ending the creation.
  bool creatingForUser_ = false;
  // A user has been shown the window (Activate): from then on a prompt has
  // someone to answer it, in either start mode.
  bool userHasSeenWindow_ = false;
  // A missing file went unasked: the user who comes to see the window is
  // asked for it then. And whether stderr has been told why, which it is
  // once per process.
  bool fileNotAsked_ = false;
  bool toldNotAsked_ = false;
};

}  // namespace pelorin
