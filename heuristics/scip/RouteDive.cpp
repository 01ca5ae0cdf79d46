#include "heuristics/scip/RouteDive.h"

#include <algorithm>
#include <vector>

#include "network/CutSets.h"

namespace fleet {
namespace {

constexpr const char* kRouteDiveName = "routedive";
// Pricing rounds of one probing LP: enough for the heuristic rounds to settle.
constexpr double kIntegral = 1e-6;

// The column to fix next: the largest LP value below 1 among those not fixed
// yet and in some integer solution (a route that comes back to a customer is
// in none); null when the LP solution is integral.
SCIP_VAR* columnToFix(const PricerState& state, bool& integral) {
    integral = true;
    SCIP_VAR* pick = nullptr;
    double best = 0.0;
    for (const PricedColumn& column : state.columns) {
        const double x = SCIPvarGetLPSol(column.variable);
        if (x <= kIntegral || x >= 1.0 - kIntegral)
            continue;
        integral = false;
        if (x > best && SCIPvarGetLbLocal(column.variable) < 0.5 &&
            !repeatsCustomer(column.customerIds)) {
            best = x;
            pick = column.variable;
        }
    }
    return pick;
}

// The probing LP with pricing; `failed` when it has no usable solution.
SCIP_RETCODE solveProbingLP(SCIP* scip, int pricingRounds, bool& failed) {
    SCIP_Bool lperror = FALSE;
    SCIP_Bool cutoff = FALSE;
    SCIP_CALL(SCIPsolveProbingLPWithPricing(scip, FALSE, FALSE, pricingRounds, &lperror, &cutoff));
    failed = lperror || cutoff || SCIPgetLPSolstat(scip) != SCIP_LPSOLSTAT_OPTIMAL;
    return SCIP_OKAY;
}

}  // namespace

RouteDive::RouteDive(SCIP* scip, PricerState& state, Deadline deadline)
    : scip::ObjHeur(scip, kRouteDiveName, "dive over the routes with pricing", 'd', 10, 1, 0, -1,
                    SCIP_HEURTIMING_AFTERLPLOOP, FALSE),
      state_(state),
      deadline_(deadline) {}

SCIP_DECL_HEUREXEC(RouteDive::scip_exec) {
    (void)heurtiming;
    (void)nodeinfeasible;
    *result = SCIP_DIDNOTRUN;
    const double now = deadline_.elapsedSeconds();
    const DiveTuning& tuning = state_.search.tuning.dive;
    if (deadline_.passed() || now < lastRunEnd_ + tuning.spacing * lastRunLength_ ||
        SCIPgetLPSolstat(scip) != SCIP_LPSOLSTAT_OPTIMAL || SCIPinProbing(scip)) {
        return SCIP_OKAY;
    }
    *result = SCIP_DIDNOTFIND;
    // By default a tenth of the time so far, at least 3 s or a hundredth of
    // the limit, and at most a tenth of the time left.
    const double budget = budgetSeconds(tuning.time, deadline_);
    state_.diveEnds = now + budget;
    SCIP_CALL(SCIPstartProbing(scip));
    int backtracks = 0;
    for (;;) {
        bool integral = false;
        SCIP_VAR* pick = columnToFix(state_, integral);
        if (integral) {
            SCIP_SOL* sol = nullptr;
            SCIP_CALL(SCIPcreateSol(scip, &sol, heur));
            SCIP_CALL(SCIPlinkLPSol(scip, sol));
            SCIP_Bool stored = FALSE;
            SCIP_CALL(SCIPtrySolFree(scip, &sol, FALSE, FALSE, TRUE, TRUE, TRUE, &stored));
            if (stored)
                *result = SCIP_FOUNDSOL;
            break;
        }
        if (pick == nullptr || deadline_.passed() || deadline_.elapsedSeconds() > state_.diveEnds)
            break;
        SCIP_CALL(SCIPnewProbingNode(scip));
        SCIP_CALL(SCIPchgVarLbProbing(scip, pick, 1.0));
        bool failed = false;
        SCIP_CALL(solveProbingLP(scip, tuning.pricingRounds, failed));
        // A fixing that leaves no solution (or none cheaper than the
        // incumbent) is taken back and its route left out instead, a few
        // times per dive.
        if (failed && backtracks < tuning.backtracks && !deadline_.passed()) {
            ++backtracks;
            SCIP_CALL(SCIPbacktrackProbing(scip, SCIPgetProbingDepth(scip) - 1));
            SCIP_CALL(SCIPnewProbingNode(scip));
            SCIP_CALL(SCIPchgVarUbProbing(scip, pick, 0.0));
            SCIP_CALL(solveProbingLP(scip, tuning.pricingRounds, failed));
        }
        if (failed)
            break;
    }
    SCIP_CALL(SCIPendProbing(scip));
    lastRunEnd_ = deadline_.elapsedSeconds();
    lastRunLength_ = lastRunEnd_ - now;
    return SCIP_OKAY;
}

}  // namespace fleet
