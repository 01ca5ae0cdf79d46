#pragma once

#include "driver/ProgramVariant.h"

namespace fleet {

// One run of a program: returns the process exit status.
int runDriver(int argc, char** argv, const ProgramVariant& variant);

}  // namespace fleet
