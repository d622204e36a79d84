#pragma once

// The entry of chemical's window module: the window and the automation
// server, with everything of the window toolkit they load. chemical calls
// it by this name for every start that is no batch weighing and no answer
// to --help or --version.
extern "C" int pelorin_chemical_window_main(int argc, char* argv[]);

// Where the module lies from the executable's folder, in the build tree as
// when installed.
inline constexpr char kChemicalWindowModule[] = "../libexec/pelorin/chemical_window.so";
