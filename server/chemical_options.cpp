#include "server/chemical_options.h"

#include "platform/core/program_options.h"
#include "weigh/bench_command.h"
#include "weigh/finder_commands.h"
#include "weigh/weigh_command.h"

namespace pelorin {

std::optional<int> AnswerChemicalOptions(int argc, char* argv[]) {
  return AnswerProgramOptions(
      argc, argv,
      {QStringLiteral("chemical"),
       QStringLiteral("Velmora: weighs a chemical formula against the element table chemical.mdb, in its own\n"
                      "window, and serves the weight to other programs over the D-Bus session bus as the\n"
                      "automation object Pelorin.ChemicalSubstance."),
       {{{QStringLiteral("embedding")},
         QStringLiteral("Started by the session bus for a client: the window stays hidden.")},
        {{QStringLiteral("register")},
         QStringLiteral("Write the user's D-Bus service file so that the bus starts this executable for "
                        "clients, and exit.")},
        {{QStringLiteral("unregister")},
         QStringLiteral("Remove the user's service file if it names this executable, and exit.")},
        {{QStringLiteral("weigh")},
         QStringLiteral("Weigh formulas without a window, display or bus (below), and exit."),
         true},
        {{QStringLiteral("find-formula")},
         QStringLiteral("Find the formulas that fit an exact m/z (below), and exit."),
         true},
        {{QStringLiteral("fit-analysis")},
         QStringLiteral("Find the formulas and solvates that fit an elemental analysis (below), and exit."),
         true},
        {{QStringLiteral("amount")},
         QStringLiteral("Work out masses, amounts and solutions of a formula (below), and exit."),
         true},
        {{QStringLiteral("balance")}, QStringLiteral("Balance a chemical equation (below), and exit."), true},
        {{QStringLiteral("dilute")}, QStringLiteral("Work out a dilution (below), and exit."), true}},
       QStringLiteral("\nBatch weighing:\n") + WeighUsage() + QStringLiteral("\nFormulas from measurements:\n") +
           FinderUsage() + QStringLiteral("\nAt the bench:\n") + BenchUsage()});
}

}  // namespace pelorin
