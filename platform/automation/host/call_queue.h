#pragma once

// The host's one call at a time, shared fairly between the connections.
// Internal to the host.

#include "platform/core/error.h"

#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace pelorin::automation::host {

// Serves tasks one after another on this thread. A task that arrives while
// another runs (inside a modal prompt's nested event loop, say) waits, and
// the loop that finishes the running task serves it after.
//
// Each connection's tasks wait in a queue of their own, in the order they
// came, and the queues take turns: one task of each connection that has one
// waiting, then round again. So a client that has queued thousands of calls
// holds another client's call back by at most one of its own, never by all
// of them. Before each task the queue reads everything the bus has already
// written to us (`readWaiting`), so a connection that has gone is seen, and
// its queue dropped, behind no other client's calls.
class CallQueue {
 public:
  struct Task {
    std::function<void()> run;
    // Tells the task's caller that it will never run.
    std::function<void(const Error&)> refuse;
  };

  // `quiet` runs whenever the queue has served all it holds and nothing
  // runs; `readWaiting` reads what has arrived and enqueues it.
  explicit CallQueue(std::function<void()> quiet, std::function<void()> readWaiting = {})
      : quiet_(std::move(quiet)), readWaiting_(std::move(readWaiting)) {}

  // The key of the host's own tasks, which take their turn beside the
  // connections'.
  static QString HostsOwn() { return QString(); }

  // Serves `task` of `connection` (a bus unique name) in its turn: now,
  // when nothing runs or waits; refuses it at once once RefuseAll has been
  // called.
  void Enqueue(const QString& connection, Task task);
  // Serves what waits, unless a task runs.
  void Drain();
  // Runs `step` as if it were a task: tasks that arrive meanwhile wait. It
  // serves nothing afterwards; Drain does.
  void RunAsTask(const std::function<void()>& step);
  // Refuses every waiting task and every one that comes from now on.
  void RefuseAll(const Error& failure);
  // Forgets the waiting tasks of a connection that has gone, unanswered:
  // there is nobody to answer.
  void DropFrom(const QString& connection);

  // Nothing runs and nothing waits.
  bool Quiet() const { return busy_ == 0 && waiting_.empty(); }

 private:
  std::function<void()> quiet_;
  std::function<void()> readWaiting_;
  // Every connection with a task waiting has a non-empty queue here and
  // stands once in turns_.
  std::map<QString, std::deque<Task>> waiting_;
  std::deque<QString> turns_;
  int busy_ = 0;
  bool draining_ = false;
  std::optional<Error> refusal_;
};

}  // namespace pelorin::automation::host
