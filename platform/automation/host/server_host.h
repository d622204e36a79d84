#pragma once

#include "platform/automation/host/class_description.h"
#include "platform/automation/host/dispatch.h"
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
  // Shows a user, in a window, an error that stopped a user's start (Main
  // raised it, or the running server could not be asked to show itself). The
  // host has written it on stderr already and then ends the process with a
  // non-zero status. Never called in start mode 1, where nobody may be there
  // to answer a box, nor for failures while serving (a final release's, for
  // instance), which go to stderr alone while the server goes on.
  std::function<void(const Error&)> reportError;
  // Called when the server has held no client object for the idle time while
  // its window is not shown, in either start mode; the server releases what
  // keeps it alive, which ends it.
  std::function<void()> idle;
  // org.freedesktop.Application.Activate, asked by a user's second start:
  // show the window to the user (load it, restore, raise and activate it).
  // May throw; the error goes back to the asking process. Without it the
  // server does not offer that interface.
  std::function<void()> activate;
  // Runs `releaseAll`, which makes the final releases of all the objects of
  // a client that went away, one after another; the server may gather what
  // each would do and do it once at the end (store the last path only).
  // Without it they are simply released. May throw; the error goes to stderr.
  std::function<void(const std::function<void()>& releaseAll)> releaseTogether;
};

// The server side of the automation host, on the user's session bus. One per
// process, made after the QApplication and kept until Exec returns.
//
// Exec() registers the executable when nothing else would serve the name,
// takes the bus name of the class, runs Main and serves: the factory at "/",
// each client object at /objects/<n>, and org.freedesktop.Application at the
// path derived from the bus name (/Pelorin/ChemicalSubstance), one call at a
// time on this thread. The process ends when no object lives and no window is
// loaded. A user's start while another process owns the name asks that one to
// show its window instead. Without a session bus a user's start runs Main and
// serves its own window only.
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

  // Begins the connection to the session bus and the request of the class's
  // bus name on a thread of its own, before the QApplication is made, so that
  // the bus's answers come while the toolkit starts; Exec takes them over.
  // Once a process.
  static void ConnectEarly(const QString& programmaticIdentifier);

  // One line on stderr, the form of every failure the host tells there: the
  // program, the error's bus name and its message. For what a server started
  // for a client has to say and nobody to show it to.
  static void ReportOnStderr(const Error& error);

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
  // The window-shown hook: while the window is shown to a user, the server
  // does not end by idleness.
  void SetWindowShown(bool shown);

  // Objects alive now: those clients hold and those the server holds.
  int LiveObjects() const;
  int ClientObjects() const;

  // How long a server may hold no client object, with its window not shown,
  // before the idle callback runs. Default 60 s, or PELORIN_AUTOMATION_IDLE_SECONDS
  // (a number of seconds, fractions allowed) when set at start.
  void SetIdleTimeout(std::chrono::milliseconds timeout);

  // The Unix user whose connections the host serves: the process's own
  // unless set, before Exec. A session bus may be configured to let other
  // users in; their calls are refused with org.freedesktop.DBus.Error.AccessDenied.
  void SetServedUser(unsigned long user);

  // Registers, takes the bus name, runs Main, then runs the event loop.
  // Answers the process's exit status: 0 at a normal end and after a user's
  // second start has shown the running server's window; 1 when Main raised an
  // error, when a server for a client finds the name held or no bus, or when
  // the running server could not be asked (reported first: stderr, and for a
  // user's start also reportError).
  int Exec();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelorin::automation
