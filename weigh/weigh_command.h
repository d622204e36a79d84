#pragma once

#include <QString>

namespace pelorin {

// chemical --weigh [--table FILE] [--uncertainty] [--counted] [--composition]
// [--strict] [--mass KIND] [--adduct ION] [--pattern [--cutoff PERCENT]]
// [FORMULA...]: the batch weigher for scripts. In-process, with no window,
// no display and no bus.

// Whether the command line asks for it: "--weigh" as the first argument.
bool IsWeighCommand(int argc, char** argv);

// Weighs each FORMULA, or each line of standard input when there is none,
// on the element table the window would use (the remembered file, or the
// one beside the executable; never a prompt) or on --table FILE. Writes one
// line per formula: the formula as given, a tab, and the weight in the
// window's number form; with --uncertainty then the weight's standard
// uncertainty (empty where unknown, with the reason on stderr), with
// --counted the formula as counted, and with --composition symbol, amount
// and mass percent of each element, tab-separated. --mass and --adduct
// choose the mass; --pattern adds the isotope pattern (its peaks of at
// least --cutoff percent of the largest, 0.1 unless told) as
// mass:intensity columns. A formula that cannot be weighed gets an empty
// weight (one with no pattern, no pattern columns), and its reason goes to
// stderr with its line number; a formula with skipped characters or a hint
// gets one stderr line with the positions and reasons, and keeps its weight
// unless --strict. A byte-order mark at the start of standard input is
// dropped. Answers 0 when every formula was weighed in full, with its
// uncertainty when asked for, 1 otherwise (and for a missing table or a
// wrong option, with no formula weighed).
int RunWeighCommand(int argc, char** argv);

// What `chemical --help` says about --weigh.
QString WeighUsage();

}  // namespace pelorin
