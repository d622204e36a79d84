#pragma once

#include <functional>
#include <thread>

namespace pelorin {

// Work begun on a thread of its own for what the thread that began it needs
// a little later (fontconfig's configuration, the bus connection, an icon's
// pictures), joined at the latest when it is destroyed, so that no thread
// outlives the statics it may still be running among. The work runs below
// the priority of the thread that began it: where two cores serve the
// program, the helpers share the second and never take the first from it.
// A thread the work starts keeps that priority, so the work must start none
// that serves on (QtDBus's, for one).
class WorkAhead {
 public:
  WorkAhead() = default;
  explicit WorkAhead(std::function<void()> work);
  ~WorkAhead() { Wait(); }
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;
  WorkAhead(WorkAhead&&) = default;
  WorkAhead& operator=(WorkAhead&& other) noexcept;

  bool Begun() const { return thread_.joinable(); }
  // Returns once the work is done; at once when none was begun or it is
  // waited for already. Safe to call more than once.
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace pelorin
