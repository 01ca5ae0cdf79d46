#pragma once

#include <scip/scip.h>

#include "run/RunResult.h"

namespace fleet {

// After the solve, before SCIP is freed: the best solution's columns (value
// above 0.5, in the order the pricer created them) with their objective
// coefficients, the dual bound, SCIP's gap, the node and column counts.
void readSolution(SCIP* scip, const char* pricerName, RunResult& result);

}  // namespace fleet
