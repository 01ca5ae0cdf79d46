/*
 * Turns the routes priced so far into whole solutions by solving a small integer program over them
 * in a separate SCIP instance. The heuristic callback decides whether a run is due and how long it
 * may take, then improveIncumbent gathers the columns, the current node's arc decisions and a
 * cutoff. solveRestrictedMaster filters the columns, builds and solves the model, and returns
 * positions in the column list, which become a solution offered to the outer SCIP. The callback
 * and the final run share the column count of the last run, so neither repeats a solve over the
 * same columns.
 */
#include "heuristics/scip/RestrictedMaster.h"

#include <algorithm>
#include <set>
#include <utility>

#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>
#include <scip/scipdefplugins.h>

#include "network/CutSets.h"
#include "run/scip/StopRequests.h"

namespace fleet {
namespace {

// The sub-SCIP and the captures of its variables, released on every way out.
struct SubScip {
    SCIP* scip = nullptr;
    std::vector<SCIP_VAR*> vars;
    ~SubScip() {
        if (scip == nullptr)
            return;
        // The variables go first, since releasing one needs the SCIP instance that SCIPfree
        // destroys.
        for (SCIP_VAR*& var : vars) {
            if (var != nullptr)
                (void)SCIPreleaseVar(scip, &var);
        }
        (void)SCIPfree(&scip);
    }
};

// Direction counts and only neighbours match: the sequence 4, 7, 2 uses 4 to 7 and 7 to 2, but not
// 7 to 4 or 4 to 2.
bool usesArc(const std::vector<int>& ids, int from, int to) {
    for (std::size_t k = 0; k + 1 < ids.size(); ++k) {
        if (ids[k] == from && ids[k + 1] == to)
            return true;
    }
    return false;
}

SCIP_RETCODE addRow(SCIP* scip, SCIP_CONS* cons) {
    SCIP_CALL(SCIPaddCons(scip, cons));
    // SCIPaddCons takes its own capture, so the creator's can be dropped at once and the problem
    // keeps the row alive.
    SCIP_CALL(SCIPreleaseCons(scip, &cons));
    return SCIP_OKAY;
}

}  // namespace

SCIP_RETCODE solveRestrictedMaster(const std::vector<MasterColumn>& columns, int n, FleetSize fleet,
                                   const ArcDecisions& decisions, double seconds, double cutoff,
                                   std::vector<int>& chosen) {
    chosen.clear();
    if (!(seconds > 0.0) || columns.empty() || n <= 0)
        return SCIP_OKAY;
    // Positions in `columns` that survive the filter. Variables are created in this order, so
    // sub.vars[k] stands for columns[kept[k]] throughout.
    std::vector<int> kept;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const std::vector<int>& ids = columns[c].customerIds;
        const bool forbidden = std::any_of(decisions.begin(), decisions.end(), [&](const auto& d) {
            return !d.forced && usesArc(ids, d.start, d.end);
        });
        // A route that comes back to a customer is in no integer solution.
        const bool valid =
            std::all_of(ids.begin(), ids.end(), [n](int id) { return id >= 0 && id < n; }) &&
            !repeatsCustomer(ids);
        // The range test also protects inRow below, which is indexed by customer id.
        if (!forbidden && valid && !ids.empty())
            kept.push_back(c);
    }
    if (kept.empty())
        return SCIP_OKAY;

    SubScip sub;
    SCIP_CALL(SCIPcreate(&sub.scip));
    SCIP* scip = sub.scip;
    SCIPsetMessagehdlrQuiet(scip, TRUE);
    SCIP_CALL(SCIPincludeDefaultPlugins(scip));
    // Signals belong to the run; a stop request ends this solve too.
    SCIP_CALL(SCIPsetBoolParam(scip, "misc/catchctrlc", FALSE));
    SCIP_CALL(includeStopRequestHandler(scip));
    SCIP_CALL(SCIPsetRealParam(scip, "limits/time", seconds));
    SCIP_CALL(SCIPcreateProbBasic(scip, "restricted"));
    // An infinite cutoff means there is no incumbent to beat, and the solve then runs without an
    // objective limit.
    if (cutoff < SCIPinfinity(scip))
        SCIP_CALL(SCIPsetObjlimit(scip, cutoff));

    std::vector<std::vector<SCIP_VAR*>> inRow(n);
    for (int c : kept) {
        SCIP_VAR* var = nullptr;
        SCIP_CALL(SCIPcreateVarBasic(scip, &var, nullptr, 0.0, 1.0, columns[c].cost,
                                     SCIP_VARTYPE_BINARY));
        // Stored before SCIPaddVar, so that the destructor releases the variable even when adding
        // it fails.
        sub.vars.push_back(var);
        SCIP_CALL(SCIPaddVar(scip, var));
        for (int id : columns[c].customerIds)
            inRow[id].push_back(var);
    }
    for (int i = 0; i < n; ++i) {
        // A customer no column covers leaves nothing to solve.
        if (inRow[i].empty())
            return SCIP_OKAY;
        SCIP_CONS* row = nullptr;
        SCIP_CALL(SCIPcreateConsBasicSetpart(scip, &row, "S", static_cast<int>(inRow[i].size()),
                                             inRow[i].data()));
        SCIP_CALL(addRow(scip, row));
    }
    std::vector<double> ones(sub.vars.size(), 1.0);
    SCIP_CONS* fleetRow = nullptr;
    // One row bounds the number of chosen routes from both sides, because every variable has
    // coefficient 1.
    SCIP_CALL(SCIPcreateConsBasicLinear(scip, &fleetRow, "R0", static_cast<int>(sub.vars.size()),
                                        sub.vars.data(), ones.data(), fleet.fewest, fleet.most));
    SCIP_CALL(addRow(scip, fleetRow));
    for (const ArcDecision& d : decisions) {
        if (!d.forced)
            continue;
        std::vector<SCIP_VAR*> onArc;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            if (usesArc(columns[kept[k]].customerIds, d.start, d.end))
                onArc.push_back(sub.vars[k]);
        }
        if (onArc.empty())
            return SCIP_OKAY;
        // At least one is enough to mean exactly one: two columns with this arc would both visit
        // d.start, which its partitioning row rules out.
        SCIP_CONS* cover = nullptr;
        SCIP_CALL(SCIPcreateConsBasicSetcover(scip, &cover, "arc", static_cast<int>(onArc.size()),
                                              onArc.data()));
        SCIP_CALL(addRow(scip, cover));
    }

    SCIP_CALL(SCIPsolve(scip));
    // The solve may have stopped at its time limit, so this is the best solution found by then,
    // not necessarily the optimum.
    SCIP_SOL* best = SCIPgetBestSol(scip);
    if (best == nullptr || !(SCIPgetSolOrigObj(scip, best) < cutoff))
        return SCIP_OKAY;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Binary values come back within a tolerance, such as 0.9999999, hence the threshold
        // instead of a test for 1.
        if (SCIPgetSolVal(scip, best, sub.vars[k]) > 0.5)
            chosen.push_back(kept[k]);
    }
    return SCIP_OKAY;
}

SCIP_RETCODE improveIncumbent(SCIP* scip, SCIP_HEUR* heur, PricerState& state, FleetSize fleet,
                              double seconds, bool& found) {
    found = false;
    std::vector<MasterColumn> columns;
    columns.reserve(state.columns.size());
    // Same order as state.columns, so a chosen position also finds the variable to set in the
    // outer problem.
    for (const PricedColumn& column : state.columns)
        columns.push_back({column.customerIds, SCIPvarGetObj(column.variable)});
    // A solution must also hold at the node being solved, whose arc
    // constraints SCIP checks it against.
    ArcDecisions decisions;
    if (SCIP_NODE* node = SCIPgetCurrentNode(scip); node != nullptr) {
        if (const NodeBranchingRecord* record =
                findNodeRecord(state.nodeRecords, static_cast<int32_t>(SCIPnodeGetNumber(node)))) {
            decisions = arcDecisionsOf(*record);
        }
    }
    double cutoff = SCIPinfinity(scip);
    if (SCIPgetNSols(scip) > 0) {
        const double incumbent = SCIPgetPrimalbound(scip);
        // Asks for a gain beyond rounding noise, relative for large costs: with an epsilon of 1e-6
        // and an incumbent of 2000, the cutoff is 1999.998.
        cutoff = incumbent - state.search.model.epsilon * std::max(1.0, std::abs(incumbent));
    }
    std::vector<int> chosen;
    SCIP_CALL(solveRestrictedMaster(columns, state.search.numCustomers, fleet, decisions, seconds,
                                    cutoff, chosen));
    if (chosen.empty())
        return SCIP_OKAY;
    SCIP_SOL* sol = nullptr;
    SCIP_CALL(SCIPcreateSol(scip, &sol, heur));
    for (int c : chosen)
        SCIP_CALL(SCIPsetSolVal(scip, sol, state.columns[c].variable, 1.0));
    SCIP_Bool stored = FALSE;
    // Frees the solution whether or not it is stored. SCIP checks bounds, integrality and LP rows
    // itself, so a rejected solution just leaves `found` false.
    SCIP_CALL(SCIPtrySolFree(scip, &sol, FALSE, FALSE, TRUE, TRUE, TRUE, &stored));
    found = stored != FALSE;
    return SCIP_OKAY;
}

RestrictedMasterHeuristic::RestrictedMasterHeuristic(SCIP* scip, PricerState& state,
                                                     FleetSize fleet, Deadline deadline)
    : scip::ObjHeur(scip, kRestrictedMasterName, "integer master over the columns priced so far",
                    'M', 0, 1, 0, -1, SCIP_HEURTIMING_DURINGPRICINGLOOP, TRUE),
      state_(state),
      fleet_(fleet),
      deadline_(deadline) {}

SCIP_DECL_HEUREXEC(RestrictedMasterHeuristic::scip_exec) {
    (void)heurtiming;
    (void)nodeinfeasible;
    *result = SCIP_DIDNOTRUN;
    const std::size_t count = state_.columns.size();
    const double now = deadline_.elapsedSeconds();
    const double left = deadline_.secondsLeft();
    // Enough new columns to change the answer, and its share of the time.
    const RestrictedMasterTuning& tuning = state_.search.tuning.restrictedMaster;
    // With 100 customers and a divisor of 10, ten new columns are needed; with 5 customers the
    // division gives 0 and the floor of one applies.
    const std::size_t fresh = std::max<std::size_t>(
        1, static_cast<std::size_t>(state_.search.numCustomers / std::max(1, tuning.freshDivisor)));
    // With a spacing of 10, a run that took 2 s and ended at 12 s holds back the next until 32 s.
    if (count < columnsAtLastRun_ + fresh || now < lastRunEnd_ + tuning.spacing * lastRunLength_ ||
        deadline_.passed() || left <= 0.0) {
        return SCIP_OKAY;
    }
    // By default a tenth of the time so far, between 0.2 and 10 s and at most
    // a twentieth of the time left: a set-partitioning over columns that admit
    // no partition can take long to prove it, early on the columns are few,
    // and a longer run would hold up the pricing that brings better columns.
    const double budget = budgetSeconds(tuning.time, deadline_);
    *result = SCIP_DIDNOTFIND;
    bool found = false;
    SCIP_CALL(improveIncumbent(scip, heur, state_, fleet_, budget, found));
    // Recorded after fruitless runs too, so that the same columns are not solved again.
    columnsAtLastRun_ = count;
    lastRunEnd_ = deadline_.elapsedSeconds();
    lastRunLength_ = lastRunEnd_ - now;
    if (found)
        *result = SCIP_FOUNDSOL;
    return SCIP_OKAY;
}

SCIP_RETCODE RestrictedMasterHeuristic::finalRun(SCIP* scip, double seconds) {
    // Any new column justifies this run; the callback's thresholds for fresh columns and spacing
    // do not apply here.
    if (state_.columns.size() <= columnsAtLastRun_)
        return SCIP_OKAY;
    bool found = false;
    SCIP_CALL(improveIncumbent(scip, SCIPfindHeur(scip, kRestrictedMasterName), state_, fleet_,
                               seconds, found));
    columnsAtLastRun_ = state_.columns.size();
    return SCIP_OKAY;
}

}  // namespace fleet
