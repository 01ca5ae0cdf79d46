#pragma once

#include "driver/ProgramVariant.h"

namespace fleet {

// atof, then truncated toward zero (clamped to the int range; NaN gives 0).
int parseCount(const char* argument);
double parseTimeLimit(const char* argument);
// Half the customers, truncated, and at least 1.
int maxRoutesFor(int n);

// One run of a program: returns the process exit status.
int runDriver(int argc, char** argv, const ProgramVariant& variant);

}  // namespace fleet
