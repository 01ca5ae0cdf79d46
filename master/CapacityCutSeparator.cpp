/*
 * Turns the root LP's column values into arc flows, has findCapacitySets look for customer sets
 * that the flow enters too rarely, and adds a row for each set not yet held. The rows go into
 * state_.cuts, shared through PricerState, and stay there until scip_exitsol releases them and
 * resets the round count.
 */
#include "master/CapacityCutSeparator.h"

#include <string>

#include "pricing/CapacityCuts.h"

namespace fleet {

namespace {

// A cut must be violated by this much to be worth a row and a pricing round.
constexpr double kMinViolation = 0.05;

}  // namespace

CapacityCutSeparator::CapacityCutSeparator(SCIP* scip, PricerState& state)
    : scip::ObjSepa(scip, kName, "rounded capacity cuts over the routes' arc flows", 1000, 0, 1.0,
                    FALSE, FALSE),
      state_(state) {}

SCIP_DECL_SEPAEXECLP(CapacityCutSeparator::scip_execlp) {
    (void)allowlocal;
    (void)depth;
    *result = SCIP_DIDNOTRUN;
    // Column values describe an LP solution only when the LP was solved to optimality. Calls
    // turned away here do not use up a round.
    if (SCIPgetDepth(scip) > 0 || SCIPgetLPSolstat(scip) != SCIP_LPSOLSTAT_OPTIMAL ||
        rounds_ >= kMaxRounds) {
        return SCIP_OKAY;
    }
    ++rounds_;
    *result = SCIP_DIDNOTFIND;
    const int n = state_.search.numCustomers;
    ArcFlows flows;
    flows.n = n;
    // The cast comes first so that the product is computed in size_t rather than int.
    flows.values.assign(static_cast<std::size_t>(n + 1) * (n + 1), 0.0);
    for (const PricedColumn& column : state_.columns) {
        const double value = SCIPgetSolVal(scip, nullptr, column.variable);
        // Leaves out columns that are zero up to numerical noise.
        if (value > 1e-9)
            addRouteFlow(flows, column.customerIds, value);
    }
    std::vector<int32_t> demands(n);
    for (int i = 0; i < n; ++i)
        demands[i] = state_.search.customers[i].demand;
    const std::vector<CapacitySet> sets = findCapacitySets(
        flows, demands, state_.search.vehicleCapacity, kCutsPerRound, kMinViolation);
    for (const CapacitySet& set : sets) {
        bool known = false;
        // Rows added earlier in this same loop are compared too, so a set returned twice still
        // gets one row.
        for (const CutRow& cut : state_.cuts)
            known = known || cut.members == set.members;
        if (known)
            continue;
        SCIP_ROW* row = nullptr;
        const std::string name = "capacity" + std::to_string(state_.cuts.size());
        SCIP_CALL(SCIPcreateEmptyRowSepa(scip, &row, sepa, name.c_str(),
                                         static_cast<double>(set.vehicles), SCIPinfinity(scip),
                                         FALSE, TRUE, FALSE));
        // Kept before anything else can fail, so that exitsol releases it.
        state_.cuts.push_back({row, set.members});
        SCIP_CALL(SCIPcacheRowExtensions(scip, row));
        for (const PricedColumn& column : state_.columns) {
            // The coefficient counts entries, not mere contact: a route that enters the set,
            // leaves and comes back gets 2. Columns that never enter are left out of the row.
            const int32_t entries = entriesInto(set.members, column.customerIds);
            if (entries > 0)
                SCIP_CALL(SCIPaddVarToRow(scip, row, column.variable, entries));
        }
        SCIP_CALL(SCIPflushRowExtensions(scip, row));
        // A modifiable row proves nothing infeasible: later columns can enter it.
        SCIP_Bool infeasible = FALSE;
        // TRUE forces the row into the LP, past SCIP's own cut selection.
        SCIP_CALL(SCIPaddRow(scip, row, TRUE, &infeasible));
        *result = SCIP_SEPARATED;
    }
    return SCIP_OKAY;
}

SCIP_DECL_SEPAEXITSOL(CapacityCutSeparator::scip_exitsol) {
    (void)sepa;
    // Gives back the capture taken when each row was created. The loop needs a reference because
    // SCIPreleaseRow also nulls the stored pointer, and the list is emptied only afterwards, while
    // SCIP can still free the rows.
    for (CutRow& cut : state_.cuts)
        SCIP_CALL(SCIPreleaseRow(scip, &cut.row));
    state_.cuts.clear();
    rounds_ = 0;
    return SCIP_OKAY;
}

}  // namespace fleet
