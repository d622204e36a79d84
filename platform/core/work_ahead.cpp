#include "platform/core/work_ahead.h"

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace pelorin {

namespace {

// Linux gives each thread a niceness of its own; a thread may lower its own
// priority without any right to.
constexpr int kHelperNiceness = 10;

}  // namespace

WorkAhead::WorkAhead(std::function<void()> work)
    : thread_([work = std::move(work)] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kHelperNiceness);
        work();
      }) {}

WorkAhead& WorkAhead::operator=(WorkAhead&& other) noexcept {
  Wait();
  thread_ = std::move(other.thread_);
  return *this;
}

}  // namespace pelorin
