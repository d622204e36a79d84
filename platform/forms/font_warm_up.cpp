#include "platform/forms/font_warm_up.h"

#include <dlfcn.h>

#include <thread>

namespace pelorin::forms {

namespace {

// Joined at the latest when the process ends, so that no thread outlives
// the statics it may still be running among.
struct WarmUp {
  std::thread thread;
  ~WarmUp() {
    if (thread.joinable()) thread.join();
  }
};

WarmUp& TheWarmUp() {
  static WarmUp warmUp;
  return warmUp;
}

}  // namespace

void WarmUpFonts() {
  WarmUp& warmUp = TheWarmUp();
  if (warmUp.thread.joinable()) return;
  // The toolkit's own copy, loaded with it: fontconfig keeps one
  // configuration for the process, which the toolkit then takes as it is.
  void* const library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
  const auto init = library ? reinterpret_cast<int (*)()>(::dlsym(library, "FcInit")) : nullptr;
  if (!init) return;
  warmUp.thread = std::thread([init, library] {
    init();
    ::dlclose(library);
  });
}

void WaitForWarmFonts() {
  WarmUp& warmUp = TheWarmUp();
  if (warmUp.thread.joinable()) warmUp.thread.join();
}

}  // namespace pelorin::forms
