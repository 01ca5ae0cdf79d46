#include "master/PluginSetup.h"

#include <algorithm>
#include <memory>

#include <objscip/objpricer.h>

#include "branching/Branching.h"
#include "labelling/Search.h"
#include "master/ArcMatrices.h"
#include "master/MasterProblem.h"
#include "master/ScipCall.h"
#include "pricing/Pricer.h"

namespace fleet {

namespace {

// The branching object outlives every solve of the process; a new run's object
// replaces the previous one, whose SCIP is gone by then.
std::unique_ptr<Branching>& runBranching() {
    static std::unique_ptr<Branching> branching;
    return branching;
}

}  // namespace

ArcMatrices buildArcMatrices(const InstanceData& data, int n, const ProgramVariant& variant) {
    ArcMatrices arcs;
    arcs.feasibleArcs = buildFeasibleArcs(data.customers, n, variant.upperSpeed(data),
                                          variant.epsilon, variant.fleet);
    arcs.lowerSpeedArcs =
        buildLowerSpeedArcs(data.customers, variant.lowerSpeed, n, variant.epsilon);
    return arcs;
}

SCIP_RETCODE setUpPlugins(SCIP* scip, const InstanceData& data, const ProgramVariant& variant,
                          const RunSettings& settings, const ArcMatrices& arcs,
                          const std::vector<SCIP_CONS*>& customerConstraints,
                          SCIP_CONS* fleetConstraint, PluginData& plugins) {
    const std::size_t m = data.customers.size();
    plugins.upperArcBranchingConstraints = makeArcConstraintMatrix(m);
    plugins.lowerArcBranchingConstarints = makeArcConstraintMatrix(m);
    plugins.nodeRecords.clear();
    // The pricer knows the duals of the master rows and of the arc constraints
    // only. Cutting planes have duals of their own, so it would keep offering
    // columns that the LP already holds and the root would never close.
    FLEET_SCIP_CALL(SCIPsetSeparating(scip, SCIP_PARAMSETTING_OFF, TRUE));

    plugins.startClock = clockMilliseconds();

    auto pricer = std::make_unique<Pricer>(
        scip, variant.pricerName, variant.fleet, settings.n, variant.lowerSpeed,
        variant.costOptimalSpeed, variant.upperSpeed(data), data.customers, arcs.feasibleArcs,
        arcs.lowerSpeedArcs, customerConstraints, fleetConstraint, variant.epsilon,
        settings.maxRoutesPerCall, plugins.upperArcBranchingConstraints,
        plugins.lowerArcBranchingConstarints, plugins.nodeRecords, settings.reductionShare,
        data.vehicleCapacity, variant.driverCostPerSecond, plugins.startClock, settings.timeLimit);

    runBranching() = std::make_unique<Branching>(scip, *pricer, variant.epsilon);
    includeArcBranchingRule(scip);

    FLEET_SCIP_CALL(SCIPincludeObjPricer(scip, pricer.get(), TRUE));
    pricer.release();  // SCIP deletes it when it is freed

    SCIP_PRICER* registered = SCIPfindPricer(scip, variant.pricerName);
    // Activation without a pricer would fail inside SCIP; report it the same way.
    FLEET_SCIP_CALL(registered == nullptr ? SCIP_PLUGINNOTFOUND : SCIP_OKAY);
    FLEET_SCIP_CALL(SCIPactivatePricer(scip, registered));
    return SCIP_OKAY;
}

}  // namespace fleet
