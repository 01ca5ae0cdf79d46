#pragma once

#include <optional>

#include "master/MasterProblem.h"

namespace fleet {

// atof, then truncated toward zero (NaN gives 0); empty when negative or
// above `largest`.
std::optional<int> parseCount(const char* argument, int largest);
// SCIP's largest time limit, 1e20 s: a longer finite limit means the same
// (no limit at all) and is cut to it.
inline constexpr double kLongestTimeLimit = 1e20;
// atof, at most kLongestTimeLimit; empty when negative, infinite or not a number.
std::optional<double> parseTimeLimit(const char* argument);
// Half the customers, truncated, and at least 1.
int maxRoutesFor(int n);

// The run arguments after the instance path (customers, vehicles, time limit;
// `runArguments` points at the path) into `settings`. False after a message on
// standard error when one is out of range.
bool readRunArguments(char* const* runArguments, MasterSettings& settings);

}  // namespace fleet
