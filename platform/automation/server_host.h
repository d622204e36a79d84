#pragma once

#include "platform/automation/class_description.h"
#include "platform/automation/dispatch.h"
#include "platform/core/error.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace pelorin::automation {

// What a server hands the host: its one class and its procedures.
struct ServerDescription {
  ClassDescription classDescription;
  // A new object of the class with its creation step run. May throw; a
  // pelorin::Error reaches the creating client with its code.
  std::function<std::unique_ptr<Dispatch>()> create;
  // The start-up procedure, run once at every start, after the bus name is
  // held. Client calls that arrive meanwhile wait until it has ended.
  std::function<void()> main;
  // Shows an error that left Main (or stopped the start); the process then
  // ends with a non-zero status. Without it the message goes to stderr.
  std::function<void(const Error&)> reportError;
  // Called in start mode 1 when the server has held no client object for the
  // idle time; the server releases what keeps it alive, which ends it.
  std::function<void()> idle;
};

// The server side of the automation host, on the user's session bus. One per
// process, made after the QApplication and kept until Exec returns.
//
// Exec() registers the executable, takes the bus name of the class, runs Main
// and serves: the factory at "/" and each client object at /objects/<n>, one
// call at a time on this thread. The process ends when no object lives and
// no window is loaded.
class ServerHost {
 public:
  // `arguments` is the command line (QCoreApplication::arguments()); the
  // embedding marker in it makes the start mode 1.
  ServerHost(ServerDescription description, const QStringList& arguments);
  ~ServerHost();
  ServerHost(const ServerHost&) = delete;
  ServerHost& operator=(const ServerHost&) = delete;

  // The running host, or nullptr.
  static ServerHost* Current();

  // 1 when the process was started for a client, 0 when a user started it.
  int StartMode() const;

  // A new object of the class, made directly rather than by a client (Main's
  // own object). Runs the creation step; throws what it throws. The object is
  // counted as alive until its last reference goes, which runs FinalRelease.
  std::shared_ptr<Dispatch> CreateObject();
  template <class T>
  std::shared_ptr<T> CreateObjectAs() {
    return std::static_pointer_cast<T>(CreateObject());
  }

  // The window-loaded hook: the server says when its window is loaded or
  // unloaded. An unloaded window with no live object ends the process.
  void SetWindowLoaded(bool loaded);

  // Objects alive now: those clients hold and those the server holds.
  int LiveObjects() const;
  int ClientObjects() const;

  // How long a server in start mode 1 may hold no client object before the
  // idle callback runs. Default 60 s, or PELORIN_AUTOMATION_IDLE_SECONDS
  // (a number of seconds, fractions allowed) when set at start.
  void SetIdleTimeout(std::chrono::milliseconds timeout);

  // Registers, takes the bus name, runs Main, then runs the event loop.
  // Answers the process's exit status: 0 at a normal end, 1 when the bus
  // name is held by another server or Main raised an error (reported first).
  int Exec();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelorin::automation
