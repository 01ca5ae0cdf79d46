#include "master/PluginSetup.h"

#include <memory>

#include <objscip/objpricer.h>

#include "branching/Branching.h"
#include "cuts/scip/CutSeparator.h"
#include "heuristics/scip/RestrictedMaster.h"
#include "heuristics/scip/RouteDive.h"
#include "master/MasterProblem.h"
#include "network/SearchInput.h"
#include "pricing/Pricer.h"
#include "run/Clock.h"

namespace fleet {

namespace {

// The branching object outlives every solve of the process; a new run's object
// replaces the previous one, whose SCIP is gone by then.
std::unique_ptr<Branching>& runBranching() {
    static std::unique_ptr<Branching> branching;
    return branching;
}

}  // namespace

SCIP_RETCODE setUpPlugins(SCIP* scip, const InstanceData& data, const MasterSettings& settings,
                          const ArcMatrices& arcs,
                          const std::vector<SCIP_CONS*>& customerConstraints,
                          SCIP_CONS* fleetConstraint, PluginData& plugins) {
    plugins.records = makeBranchingRecords(data.customers.size());
    // The pricer knows the duals of the master rows, of the arc constraints
    // and of its own cuts only. SCIP's cutting planes have duals of
    // their own, so it would keep offering columns that the LP already holds
    // and the root would never close.
    SCIP_CALL(SCIPsetSeparating(scip, SCIP_PARAMSETTING_OFF, TRUE));

    plugins.startClock = clockMilliseconds();

    const Deadline deadline{plugins.startClock, settings.timeLimit};
    SearchInput search = makeSearchInput(data, settings.n, settings.model, arcs);
    search.maxRoutesPerCall = settings.maxRoutesPerCall;
    search.reductionShare = settings.reductionShare;
    search.deadline = deadline;
    search.tuning = settings.tuning;
    buildNgMemory(search, search.tuning.search.ngSize);
    // 100000 labels took 1.5 to 2.3 s on UK50 and UK100 instances: the run's
    // cadence keeps the search within tens of milliseconds of its deadline.
    search.clockCadence = settings.tuning.search.clockCadence;
    search.method = settings.searchMethod;
    search.threads = settings.threads;
    auto pricer = std::make_unique<Pricer>(scip, settings.pricerName, std::move(search),
                                           customerConstraints, fleetConstraint, plugins.records);

    runBranching() = std::make_unique<Branching>(scip, *pricer, settings.model.epsilon);
    SCIP_CALL(includeArcBranchingRule(scip));

    SCIP_CALL(SCIPincludeObjPricer(scip, pricer.get(), TRUE));
    plugins.pricer = pricer.release();  // SCIP deletes it when it is freed

    SCIP_PRICER* registered = SCIPfindPricer(scip, settings.pricerName);
    // Activation without a pricer would fail inside SCIP; report it the same way.
    SCIP_CALL(registered == nullptr ? SCIP_PLUGINNOTFOUND : SCIP_OKAY);
    SCIP_CALL(SCIPactivatePricer(scip, registered));

    if (settings.cuts.capacity || settings.cuts.subsetRows) {
        SCIP_CALL(
            SCIPincludeObjSepa(scip, new CutSeparator(scip, *plugins.pricer, settings.cuts), TRUE));
    }

    auto heuristic = std::make_unique<RestrictedMasterHeuristic>(
        scip, *plugins.pricer, FleetSize::of(settings.fleet, settings.v), deadline);
    SCIP_CALL(SCIPincludeObjHeur(scip, heuristic.get(), TRUE));
    plugins.restrictedMaster = heuristic.release();
    SCIP_CALL(SCIPincludeObjHeur(scip, new RouteDive(scip, *plugins.pricer, deadline), TRUE));
    return SCIP_OKAY;
}

}  // namespace fleet
