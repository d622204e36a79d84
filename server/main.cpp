// chemical: the calculator window and the automation server
// "Pelorin.ChemicalSubstance", and the batch weigher.
#include "server/chemical_options.h"
#include "server/registration_option.h"
#include "server/weigh_command.h"
#include "server/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The window and the server come from a module beside the program, loaded
// only here: a batch weighing, what scripts start most often, then loads
// none of the window toolkit (perf stat over chemical --weigh of one
// formula: about 14 ms of CPU, about 4 with the toolkit left unloaded).
int RunWindow(int argc, char* argv[]) {
  char executable[4096];
  const ssize_t size = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  std::string path = size > 0 ? std::string(executable, std::size_t(size)) : std::string(argv[0]);
  path = path.substr(0, path.rfind('/') + 1) + kChemicalWindowModule;
  void* const module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
  if (pelorin::IsWeighCommand(argc, argv) && !pelorin::HasRegistrationOption(argc, argv))
    return pelorin::RunWeighCommand(argc, argv);
  return RunWindow(argc, argv);
}
