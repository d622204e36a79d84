#pragma once

// The host's one call at a time. Internal to the host.

#include "platform/core/error.h"

#include <deque>
#include <functional>
#include <optional>

namespace pelorin::automation::host {

// Serves tasks one after another on this thread. A task that arrives while
// another runs (inside a modal prompt's nested event loop, say) waits in the
// queue, and the loop that finishes the running task serves it next, in
// order.
class CallQueue {
 public:
  struct Task {
    std::function<void()> run;
    // Tells the task's caller that it will never run.
    std::function<void(const Error&)> refuse;
  };

  // `quiet` runs whenever the queue has served all it holds and nothing runs.
  explicit CallQueue(std::function<void()> quiet) : quiet_(std::move(quiet)) {}

  // Serves `task` now, or after what runs and waits; refuses it at once once
  // RefuseAll has been called.
  void Enqueue(Task task);
  // Serves what waits, unless a task runs.
  void Drain();
  // Runs `step` as if it were a task: tasks that arrive meanwhile wait. It
  // serves nothing afterwards; Drain does.
  void RunAsTask(const std::function<void()>& step);
  // Refuses every waiting task and every one that comes from now on.
  void RefuseAll(const Error& failure);

  // Nothing runs and nothing waits.
  bool Quiet() const { return busy_ == 0 && queue_.empty(); }

 private:
  std::function<void()> quiet_;
  std::deque<Task> queue_;
  int busy_ = 0;
  std::optional<Error> refusal_;
};

}  // namespace pelorin::automation::host
