#pragma once

#include <string>
#include <vector>

#include <scip/scip.h>

#include "driver/ProgramVariant.h"
#include "instance/InstanceData.h"

namespace fleet {

struct RunSettings {
    int n = 0;
    int v = 0;
    int maxRoutesPerCall = 1;
    double reductionShare = 0.6;
    double timeLimit = 0.0;
    std::string instancePath;
    std::string resultsFileName;
};

// Builds the set-partitioning master in SCIP, sets up the plug-ins, solves and
// appends the results line after SCIP is freed.
SCIP_RETCODE solveMasterProblem(const InstanceData& data, const ProgramVariant& variant,
                                const RunSettings& settings);

// The problem "Brambleway": a modifiable set-partitioning row "S<i>" per
// customer and the modifiable fleet row "R0" (= v), no variables. The rows'
// captures are handed to the caller, also those made before a failure.
SCIP_RETCODE buildMasterModel(SCIP* scip, int n, int v,
                              std::vector<SCIP_CONS*>& customerConstraints,
                              SCIP_CONS*& fleetConstraint);

// "scip_details_C_<n>_V_<v>_<stamp>_.txt"
std::string scipLogFileName(int n, int v, const std::string& stamp);

}  // namespace fleet
