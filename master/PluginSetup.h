#pragma once

#include <vector>

#include <scip/scip.h>

#include "instance/InstanceData.h"
#include "labelling/Label.h"
#include "labelling/SearchInput.h"
#include "pricing/ArcBranchingRecords.h"

namespace fleet {

struct MasterSettings;
struct PricerState;
class RestrictedMasterHeuristic;

// Built before SCIP exists; the pricer takes copies.
struct ArcMatrices {
    BitMatrix feasibleArcs;
    BitMatrix lowerSpeedArcs;
};

// The data the plug-ins share, kept alive by the master until SCIP is freed.
struct PluginData {
    BranchingRecords records;
    long startClock = 0;
    // Owned by SCIP once included; valid until SCIP is freed.
    PricerState* pricer = nullptr;
    RestrictedMasterHeuristic* restrictedMaster = nullptr;
};

// First part: the two arc matrices.
ArcMatrices buildArcMatrices(const InstanceData& data, const MasterSettings& settings);

// What the labelling search reads for this solve, as the pricer gets it.
SearchInput makeSearchInput(const InstanceData& data, const MasterSettings& settings,
                            const ArcMatrices& arcs, Deadline deadline);

// Second part: branching records, startClock, the pricer, the branching rule
// and the restricted master heuristic, registered with SCIP.
SCIP_RETCODE setUpPlugins(SCIP* scip, const InstanceData& data, const MasterSettings& settings,
                          const ArcMatrices& arcs,
                          const std::vector<SCIP_CONS*>& customerConstraints,
                          SCIP_CONS* fleetConstraint, PluginData& plugins);

}  // namespace fleet
