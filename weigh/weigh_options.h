#pragma once

// The batch weigher's command line: its options, and its complaints.

#include "calc/weighing.h"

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
  MassKind mass = MassKind::Average;
  QString ion;  // empty for the molecule
  bool pattern = false;
  double cutoff = kDefaultCutOff;
  std::vector<const char*> formulas;  // as given, bytes and all
};

// "chemical --weigh: `message`" on stderr.
void Complain(const QString& message);

// The options behind "--weigh" and the formulas behind them; none, with a
// complaint, for a wrong one.
std::optional<Options> ParseOptions(int argc, char** argv);

// The table's file: --table, or the locating steps' path without their
// prompt; none, with a complaint, for a missing file.
std::optional<QString> TablePath(const Options& options);

}  // namespace pelorin::weigh
