#pragma once

#include <scip/scip.h>

namespace fleet {

// An event handler that tells SCIP to stop (SCIPinterruptSolve) once a stop has
// been requested (labelling/Clock.h): it looks after every LP solve and every
// solved node, so that a request is seen also while no pricing runs (SCIP's own
// heuristics, a restricted master's sub-SCIP).
SCIP_RETCODE includeStopRequestHandler(SCIP* scip);

}  // namespace fleet
