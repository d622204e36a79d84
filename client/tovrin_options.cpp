#include "client/tovrin_options.h"

#include "platform/core/program_options.h"

namespace pelorin {

std::optional<int> AnswerTovrinOptions(int argc, char* argv[]) {
  return AnswerProgramOptions(
      argc, argv,
      {QStringLiteral("Tovrin"),
       QStringLiteral("Tovrin: the test client of Velmora. At every change of its input box it creates a\n"
                      "Pelorin.ChemicalSubstance on the D-Bus session bus, hands it the text and shows the\n"
                      "weight that comes back; the bus starts chemical when none runs."),
       {},
       {}});
}

}  // namespace pelorin
