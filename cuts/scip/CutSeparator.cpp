#include "cuts/scip/CutSeparator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cuts/RouteCuts.h"

namespace fleet {

namespace {

// A cut must be violated by this much to be worth a row and a pricing round.

}  // namespace

CutSeparator::CutSeparator(SCIP* scip, PricerState& state, CutSettings settings)
    : scip::ObjSepa(scip, kName, "capacity and subset-row cuts over the master's routes", 1000, 0,
                    1.0, FALSE, FALSE),
      state_(state),
      settings_(settings) {}

bool CutSeparator::known(const CutRow& cut) const {
    return std::any_of(state_.cuts.begin(), state_.cuts.end(),
                       [&](const CutRow& row) { return sameCutSet(row.set, cut.set); });
}

SCIP_RETCODE CutSeparator::addCut(SCIP* scip, SCIP_SEPA* sepa, CutRow cut, double lhs, double rhs) {
    const std::string name = (cut.set.kind == CutKind::Capacity ? "capacity" : "subsetrow") +
                             std::to_string(state_.cuts.size());
    SCIP_CALL(
        SCIPcreateEmptyRowSepa(scip, &cut.row, sepa, name.c_str(), lhs, rhs, FALSE, TRUE, FALSE));
    // Kept before anything else can fail, so that exitsol releases it.
    state_.cuts.push_back(cut);
    SCIP_CALL(SCIPcacheRowExtensions(scip, cut.row));
    for (const PricedColumn& column : state_.columns) {
        const int32_t coefficient = cutCoefficient(cut.set, column.customerIds);
        if (coefficient > 0)
            SCIP_CALL(SCIPaddVarToRow(scip, cut.row, column.variable, coefficient));
    }
    SCIP_CALL(SCIPflushRowExtensions(scip, cut.row));
    // A modifiable row proves nothing infeasible: later columns can enter it.
    SCIP_Bool infeasible = FALSE;
    SCIP_CALL(SCIPaddRow(scip, cut.row, TRUE, &infeasible));
    return SCIP_OKAY;
}

SCIP_DECL_SEPAEXECLP(CutSeparator::scip_execlp) {
    (void)allowlocal;
    (void)depth;
    *result = SCIP_DIDNOTRUN;
    if (SCIPgetDepth(scip) > 0 || SCIPgetLPSolstat(scip) != SCIP_LPSOLSTAT_OPTIMAL ||
        rounds_ >= state_.search.tuning.cuts.rounds || tailedOff_) {
        return SCIP_OKAY;
    }
    // Every round costs a column generation with the new rows' duals: once a
    // round has raised the root's bound by less than a share of it, the
    // next ones are not worth their pricing.
    const double bound = SCIPgetLPObjval(scip);
    const CutTuning& tuning = state_.search.tuning.cuts;
    if (rounds_ > 0 && bound - lastBound_ < tuning.tailingOff * std::max(1.0, std::fabs(bound))) {
        tailedOff_ = true;
        return SCIP_OKAY;
    }
    lastBound_ = bound;
    ++rounds_;
    *result = SCIP_DIDNOTFIND;
    const int n = state_.search.numCustomers;
    std::vector<ValuedRoute> routes;
    for (const PricedColumn& column : state_.columns) {
        const double value = SCIPgetSolVal(scip, nullptr, column.variable);
        if (value > 1e-9)
            routes.push_back({&column.customerIds, value});
    }
    if (settings_.capacity) {
        ArcFlows flows;
        flows.n = n;
        flows.values.assign(static_cast<std::size_t>(n + 1) * (n + 1), 0.0);
        for (const ValuedRoute& route : routes)
            addRouteFlow(flows, *route.ids, route.value);
        std::vector<int32_t> demands(n);
        for (int i = 0; i < n; ++i)
            demands[i] = state_.search.customers[i].demand;
        for (const CapacitySet& set :
             findCapacitySets(flows, demands, state_.search.vehicleCapacity, tuning.perRound,
                              tuning.minViolation)) {
            CutRow cut;
            cut.set.members = set.members;
            if (known(cut))
                continue;
            SCIP_CALL(addCut(scip, sepa, cut, set.vehicles, SCIPinfinity(scip)));
            *result = SCIP_SEPARATED;
        }
    }
    const int mostRows = std::min(tuning.subsetRows, 64);  // one bit each in the dominance step
    if (settings_.subsetRows && subsetRows_ < mostRows) {
        const int room = std::min(tuning.perRound, mostRows - subsetRows_);
        for (const SubsetRow& row : findSubsetRows(n, routes, room, tuning.minViolation)) {
            CutRow cut;
            cut.set.kind = CutKind::SubsetRow;
            cut.set.triple = row.members;
            if (known(cut))
                continue;
            // ng-routes count a row's visits on the whole path.
            if (tuning.memory != 0 && state_.search.tuning.search.ngSize <= 0)
                cut.set.memory = subsetRowMemory(n, row.members, routes);
            SCIP_CALL(addCut(scip, sepa, cut, -SCIPinfinity(scip), 1.0));
            ++subsetRows_;
            *result = SCIP_SEPARATED;
        }
    }
    return SCIP_OKAY;
}

SCIP_DECL_SEPAEXITSOL(CutSeparator::scip_exitsol) {
    (void)sepa;
    for (CutRow& cut : state_.cuts)
        SCIP_CALL(SCIPreleaseRow(scip, &cut.row));
    state_.cuts.clear();
    rounds_ = 0;
    subsetRows_ = 0;
    tailedOff_ = false;
    return SCIP_OKAY;
}

}  // namespace fleet
