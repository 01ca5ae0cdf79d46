#include "master/PluginSetup.h"

#include <algorithm>

#include "labelling/Search.h"
#include "master/ArcMatrices.h"
#include "master/MasterProblem.h"

namespace fleet {

ArcMatrices buildArcMatrices(const InstanceData& data, int n, const ProgramVariant& variant) {
    ArcMatrices arcs;
    arcs.feasibleArcs =
        buildFeasibleArcs(data.customers, n, variant.upperSpeed(data), variant.epsilon, variant.fleet);
    arcs.lowerSpeedArcs = buildLowerSpeedArcs(data.customers, variant.lowerSpeed, n, variant.epsilon);
    return arcs;
}

SCIP_RETCODE setUpPlugins(SCIP* /*scip*/, const InstanceData& data,
                          const ProgramVariant& /*variant*/, const RunSettings& /*settings*/,
                          const ArcMatrices& /*arcs*/,
                          const std::vector<SCIP_CONS*>& /*customerConstraints*/,
                          SCIP_CONS* /*fleetConstraint*/, PluginData& plugins) {
    const std::size_t m = data.customers.size();
    plugins.upperArcBranchingConstraints = makeArcConstraintMatrix(m);
    plugins.lowerArcBranchingConstarints = makeArcConstraintMatrix(m);
    plugins.nodeRecords.clear();
    plugins.startClock = clockMilliseconds();
    return SCIP_OKAY;
}

}  // namespace fleet
