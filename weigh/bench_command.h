#pragma once

#include <QString>

namespace pelorin {

// chemical --amount FORMULA [--mass Q] [--moles Q] [--molarity Q] [--volume Q]
// [--density Q] [--uncertainty] [--table FILE], and chemical --balance
// EQUATION [--table FILE], and chemical --dilute [--c1 Q] [--v1 Q] [--c2 Q]
// [--v2 Q], each with [--format FORMAT]: the bench's arithmetic for scripts, in-process,
// with no window, no display and no bus.

// Whether the command line asks for one: "--amount", "--balance" or
// "--dilute" first.
bool IsBenchCommand(int argc, char** argv);

// --amount writes one line per figure the quantities give, its name, a
// tab, and the figure with its unit ("amount\t1.38769 mmol"), the molar
// mass first; with --uncertainty each with "±" and its standard uncertainty
// from the molar mass's. --balance writes the balanced equation, --dilute
// the missing one of C1, V1, C2, V2 and the solvent to add. Options stand
// anywhere, "--" ends them; --format csv or json names each figure's
// fields (quantity, value, unit, uncertainty; the value in its base unit,
// every digit, "." in every locale) and the equation's. Answers 0
// when all was worked out, 2 for a usage error (an unknown option, a
// missing value or formula), 1 for input that cannot be used (an unknown
// unit, an amount not above 0, a volume without a density or molarity, an
// equation that cannot be balanced, a missing table, an uncertainty asked
// for that is unknown), with the reason on stderr.
int RunBenchCommand(int argc, char** argv);

// What `chemical --help` says about --amount, --balance and --dilute.
QString BenchUsage();

}  // namespace pelorin
