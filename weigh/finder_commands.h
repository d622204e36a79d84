#pragma once

#include <QString>

namespace pelorin {

// chemical --find-formula [--adduct ION] [--ppm N] [--elements RANGES]
// [--top N] [--no-rules] [--calcd] [MZ...]: the formulas whose ion lies
// within the window of each MZ, or of each line of standard input when
// there is none (the m/z, then its measured peaks as tab-separated
// mz:intensity). One line per candidate, best first: the m/z as given, the
// rank, M in Hill order, the candidate's m/z, its error in ppm, its rings
// and double bonds and its score, tab-separated (with --calcd the journal's
// line last); a query without one writes its m/z, rank 0 and no formula.
// Answers 0 when every query was searched in full, 1 when one was refused
// or stopped at its bounds (the reason on stderr), 2 for a wrong option.
bool IsFindFormulaCommand(int argc, char** argv);
int RunFindFormulaCommand(int argc, char** argv);

// chemical --fit-analysis FOUND [--formula F] [--solvents LIST] [--elements
// RANGES] [--top N] [--no-rules] [--table FILE]: the fits of the found
// percentages ("C 69.49 H 6.21 N 8.09"), best first: F alone and with each
// solvent in steps of a quarter up to two, or without F the formulas within
// RANGES that fit. One line per fit: the formula (a solvate after "･"), the
// largest difference, the sum of squares, "yes" within ±0.4 or "no", then
// each found element with its calculated percentage and difference, and the
// journal's line last. Answers as --find-formula does.
bool IsFitAnalysisCommand(int argc, char** argv);
int RunFitAnalysisCommand(int argc, char** argv);

// What `chemical --help` says about both.
QString FinderUsage();

}  // namespace pelorin
