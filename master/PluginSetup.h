#pragma once

#include <vector>

#include <scip/scip.h>

#include "instance/InstanceData.h"
#include "network/ArcMatrices.h"
#include "network/SearchInput.h"
#include "pricing/ArcBranchingRecords.h"

namespace fleet {

struct MasterSettings;
struct PricerState;
class RestrictedMasterHeuristic;

// The data the plug-ins share, kept alive by the master until SCIP is freed.
struct PluginData {
    BranchingRecords records;
    long startClock = 0;
    // Owned by SCIP once included; valid until SCIP is freed.
    PricerState* pricer = nullptr;
    RestrictedMasterHeuristic* restrictedMaster = nullptr;
};

// Branching records, startClock, the pricer, the branching rule
// and the restricted master heuristic, registered with SCIP.
SCIP_RETCODE setUpPlugins(SCIP* scip, const InstanceData& data, const MasterSettings& settings,
                          const ArcMatrices& arcs,
                          const std::vector<SCIP_CONS*>& customerConstraints,
                          SCIP_CONS* fleetConstraint, PluginData& plugins);

}  // namespace fleet
