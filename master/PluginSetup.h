#pragma once

#include <vector>

#include <scip/scip.h>

#include "branching/ArcBranchingRecords.h"
#include "driver/ProgramVariant.h"
#include "instance/InstanceData.h"
#include "labelling/Label.h"

namespace fleet {

struct RunSettings;

// Built before SCIP exists; the pricer takes copies.
struct ArcMatrices {
    BitMatrix feasibleArcs;
    BitMatrix lowerSpeedArcs;
};

// The data the plug-ins share, kept alive by the master until SCIP is freed.
struct PluginData {
    ArcConstraintMatrix upperArcBranchingConstraints;
    ArcConstraintMatrix lowerArcBranchingConstarints;
    NodeRecords nodeRecords;
    long startClock = 0;
};

// First part: the two arc matrices.
ArcMatrices buildArcMatrices(const InstanceData& data, int n, const ProgramVariant& variant);

// Second part: branching records, startClock, the pricer and the branching
// rule, registered with SCIP.
SCIP_RETCODE setUpPlugins(SCIP* scip, const InstanceData& data, const ProgramVariant& variant,
                          const RunSettings& settings, const ArcMatrices& arcs,
                          const std::vector<SCIP_CONS*>& customerConstraints,
                          SCIP_CONS* fleetConstraint, PluginData& plugins);

}  // namespace fleet
