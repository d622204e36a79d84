// chemical: the calculator window and the automation server
// "Pelorin.ChemicalSubstance", and the batch weigher.
#include "server/chemical_options.h"
#include "server/registration_option.h"
#include "weigh/weigh_command.h"
#include "server/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The module's libraries look up each other's symbols before the program's
// own: otherwise every lookup of the toolkit's own symbols first passes the
// program's libraries, and relocating the module costs about a quarter more.
// AddressSanitizer refuses such a load, so a sanitized build goes the
// slower way.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELORIN_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PELORIN_ADDRESS_SANITIZER)
constexpr int kModuleFlags = RTLD_LAZY | RTLD_LOCAL;
#else
constexpr int kModuleFlags = RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

// The window and the server come from a module beside the program, loaded
// only here: a batch weighing, what scripts start most often, then loads
// none of the window toolkit and starts in about half the time.
int RunWindow(int argc, char* argv[]) {
  char executable[4096];
  const ssize_t size = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  std::string path = size > 0 ? std::string(executable, std::size_t(size)) : std::string(argv[0]);
  path = path.substr(0, path.rfind('/') + 1) + kChemicalWindowModule;
  void* const module = ::dlopen(path.c_str(), kModuleFlags);
  const auto run = module ? reinterpret_cast<decltype(&pelorin_chemical_window_main)>(
                                ::dlsym(module, "pelorin_chemical_window_main"))
                          : nullptr;
  if (!run) {
    std::fprintf(stderr, "%s: cannot load the window's module: %s\n", argv[0], ::dlerror());
    return 1;
  }
  return run(argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (auto status = pelorin::AnswerChemicalOptions(argc, argv)) return *status;
  // The batch weigher needs no display, no bus and no window.
  if (pelorin::IsWeighCommand(argc, argv) && !pelorin::AskedRegistration(argc, argv).any())
    return pelorin::RunWeighCommand(argc, argv);
  return RunWindow(argc, argv);
}
