#pragma once

// The batch weigher's command line: its options, and its complaints.

#include "calc/weighing.h"
#include "weigh/option_table.h"
#include "weigh/record_writer.h"

#include <QString>

#include <optional>
#include <vector>

namespace pelorin::weigh {

// What the batch weigher's messages begin with.
inline constexpr char kCommand[] = "chemical --weigh";

// What chemical --weigh was asked for.
struct Options {
  std::optional<QString> table;
  bool composition = false;
  bool uncertainty = false;
  bool counted = false;
  bool strict = false;  // a line with skipped characters or a hint fails
  std::optional<MassKind> mass;  // none when not asked: the average
  QString ion;  // empty for the molecule
  bool pattern = false;
  bool fine = false;  // each isotopologue apart
  double cutoff = kDefaultCutOff;
  double resolvingPower = 0;  // none: the fine pattern's every isotopologue
  Format format = Format::Tsv;
  std::vector<const char*> formulas;  // as given, bytes and all
};


// "chemical --weigh: `message`" on stderr.
void Complain(const QString& message);

// The options behind "--weigh" and the formulas among them; none, with a
// complaint, for a usage error.
std::optional<Options> ParseOptions(int argc, char** argv);

}  // namespace pelorin::weigh
