#include "platform/automation/host/call_queue.h"

namespace pelorin::automation::host {

void CallQueue::Enqueue(Task task) {
  if (refusal_) {
    task.refuse(*refusal_);
    return;
  }
  queue_.push_back(std::move(task));
  Drain();
}

void CallQueue::Drain() {
  while (busy_ == 0 && !queue_.empty()) {
    Task task = std::move(queue_.front());
    queue_.pop_front();
    RunAsTask(task.run);
  }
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
  for (Task& waiting : queue_) waiting.refuse(failure);
  queue_.clear();
}

}  // namespace pelorin::automation::host
