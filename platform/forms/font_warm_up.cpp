#include "platform/forms/font_warm_up.h"

#include "platform/core/work_ahead.h"

#include <dlfcn.h>

namespace pelorin::forms {

namespace {

WorkAhead& TheWarmUp() {
  static WorkAhead warmUp;
  return warmUp;
}

}  // namespace

void WarmUpFonts() {
  WorkAhead& warmUp = TheWarmUp();
  if (warmUp.Begun()) return;
  // The toolkit's own copy, loaded with it: fontconfig keeps one
  // configuration for the process, which the toolkit then takes as it is.
  void* const library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
  const auto init = library ? reinterpret_cast<int (*)()>(::dlsym(library, "FcInit")) : nullptr;
  if (!init) return;
  warmUp = WorkAhead([init, library] {
    init();
    ::dlclose(library);
  });
}

void WaitForWarmFonts() { TheWarmUp().Wait(); }

}  // namespace pelorin::forms
