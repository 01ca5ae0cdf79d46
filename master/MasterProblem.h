#pragma once

#include <string>
#include <vector>

#include <scip/scip.h>

#include "cost/CostModel.h"
#include "cuts/RouteCuts.h"
#include "instance/InstanceData.h"
#include "network/ArcMatrices.h"
#include "network/SearchInput.h"
#include "run/FleetSize.h"
#include "run/RunResult.h"
#include "run/Tuning.h"

namespace fleet {

// What the master needs to know of the run besides the instance.
struct MasterSettings {
    CostModel model;                     // the program's cost and speed model for this instance
    const char* pricerName = "";         // the pricer's SCIP name
    int n = 0;                           // customers
    int v = 0;                           // vehicles
    FleetRule fleet = FleetRule::Exact;  // how v binds; the master treats Smallest as Exact
    int maxRoutesPerCall = 1;
    double reductionShare = 0.6;
    double timeLimit = 0.0;        // seconds
    double progressSeconds = 0.0;  // a progress line this often on standard error; 0: none
    SearchMethod searchMethod = SearchMethod::Bounded;
    int threads = 1;           // threads the labelling may use
    CutSettings cuts;          // the cuts separated at the root
    Tuning tuning;             // the defaults, until a settings file changes them
    std::string settingsFile;  // SCIP settings to read before the solve; empty: none
};

// Builds the set-partitioning master in SCIP over the run's arc matrices, sets up the plug-ins,
// solves, fills `result` and frees SCIP. Returns the first failing SCIP call's code;
// SCIP_BRANCHERROR when the LP of a node had no arc to branch on.
SCIP_RETCODE solveMasterProblem(const InstanceData& data, const ArcMatrices& arcs,
                                const MasterSettings& settings, RunResult& result);

// The problem "Brambleway": a modifiable set-partitioning row "S<i>" per
// customer and the modifiable fleet row "R0" (between fleet.fewest and
// fleet.most), no variables. The rows' captures are handed to the caller, also
// those made before a failure.
SCIP_RETCODE buildMasterModel(SCIP* scip, int n, FleetSize fleet,
                              std::vector<SCIP_CONS*>& customerConstraints,
                              SCIP_CONS*& fleetConstraint);

// "scip_details_C_<n>_V_<v>_<stamp>_.txt"
std::string scipLogFileName(int n, int v, const std::string& stamp);

// Local time of now in the given strftime format.
std::string localTimeStamp(const char* format);

}  // namespace fleet
