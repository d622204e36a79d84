#pragma once

#include <QString>

namespace pelorin {

// chemical --weigh [OPTION]... [FORMULA]...: the batch weigher for
// scripts, its options in weigh_options.cpp. In-process, with no window, no
// display and no bus.

// Whether the command line asks for it: "--weigh" as the first argument.
bool IsWeighCommand(int argc, char** argv);

// Weighs each FORMULA, or each line of standard input when there is none,
// on the element table the window would use (the remembered file, or the
// one beside the executable; never a prompt) or on --table FILE, and writes
// one line per formula in the format asked for (record_writer.h), its
// numbers in DecimalNumberForm. A formula that cannot be weighed, or is
// refused (too long, or a tab in TSV), gets an empty weight and its reason
// on stderr with its line number; a formula with skipped characters or a
// hint gets one stderr line with the positions and reasons, and keeps its
// weight unless --strict. Answers 0 when every formula was weighed in full,
// with its uncertainty when asked for, 1 otherwise and for a table that
// cannot be read, 2 for a usage error.
int RunWeighCommand(int argc, char** argv);

// What `chemical --help` says about --weigh.
QString WeighUsage();

}  // namespace pelorin
