#include "platform/automation/host/call_queue.h"

#include <algorithm>

namespace pelorin::automation::host {

void CallQueue::Enqueue(const QString& connection, Task task) {
  if (refusal_) {
    task.refuse(*refusal_);
    return;
  }
  std::deque<Task>& queue = waiting_[connection];
  if (queue.empty()) turns_.push_back(connection);
  queue.push_back(std::move(task));
  Drain();
}

void CallQueue::Drain() {
  // The reading below delivers calls, which enqueue and so come back here:
  // the loop that reads serves them.
  if (draining_) return;
  draining_ = true;
  while (busy_ == 0) {
    if (readWaiting_) readWaiting_();
    if (turns_.empty()) break;
    const QString connection = std::move(turns_.front());
    turns_.pop_front();
    const auto queue = waiting_.find(connection);
    Task task = std::move(queue->second.front());
    queue->second.pop_front();
    if (queue->second.empty())
      waiting_.erase(queue);
    else
      turns_.push_back(connection);
    // A task may run a nested event loop that reads and enqueues; this loop
    // serves what came after the task. Cleared meanwhile, so that a task
    // that throws leaves no queue stuck.
    draining_ = false;
    RunAsTask(task.run);
    draining_ = true;
  }
  draining_ = false;
  if (busy_ == 0) quiet_();
}

void CallQueue::RunAsTask(const std::function<void()>& step) {
  // Counted down on every way out, so that a step that throws blocks nothing.
  struct Busy {
    int& count;
    explicit Busy(int& n) : count(n) { ++count; }
    ~Busy() { --count; }
  } busy(busy_);
  step();
}

void CallQueue::RefuseAll(const Error& failure) {
  refusal_ = failure;
  std::map<QString, std::deque<Task>> waiting = std::move(waiting_);
  waiting_.clear();
  turns_.clear();
  for (auto& [connection, queue] : waiting)
    for (Task& task : queue) task.refuse(failure);
}

void CallQueue::DropFrom(const QString& connection) {
  if (waiting_.erase(connection) == 0) return;
  turns_.erase(std::remove(turns_.begin(), turns_.end(), connection), turns_.end());
}

}  // namespace pelorin::automation::host
