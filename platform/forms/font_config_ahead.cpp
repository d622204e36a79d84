#include "platform/forms/font_config_ahead.h"

#include <fontconfig/fontconfig.h>

#include <future>

namespace pelorin::forms {

namespace {

// A user's start on Xvfb, two cores: the set-up is about 24 of the 97
// million instructions before the first paint (callgrind), and the window
// maps that much sooner with it on the second core (bench/window_map.sh).
std::future<void>& Ahead() {
  static std::future<void> ahead;
  return ahead;
}

}  // namespace

void BeginFontConfigAhead() {
  if (Ahead().valid()) return;
  // The toolkit's own FcInit then finds the configuration current and
  // returns at once.
  Ahead() = std::async(std::launch::async, [] { FcInit(); });
}

void WaitForFontConfig() {
  if (Ahead().valid()) Ahead().get();
}

}  // namespace pelorin::forms
