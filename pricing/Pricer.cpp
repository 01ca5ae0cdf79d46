#include "pricing/Pricer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>

#include "cuts/RouteCuts.h"
#include "labelling/Search.h"

namespace fleet {

namespace {

// One line per pricing call on standard error when FLEET_PRICING_TRACE=1:
// what each phase of the labelling did and how long it took.
class PricingTrace {
  public:
    PricingTrace() {
        const char* value = std::getenv("FLEET_PRICING_TRACE");
        on_ = value != nullptr && std::string(value) == "1";
    }
    void start(int64_t node, bool farkas) {
        if (!on_)
            return;
        line_.str("");
        line_ << "pricing node " << node << (farkas ? " farkas" : "");
        last_ = clockMilliseconds();
    }
    void phase(const char* name) {
        if (!on_)
            return;
        const long now = clockMilliseconds();
        line_ << " | " << name << " " << (now - last_) << " ms";
        last_ = now;
    }
    void phase(const char* name, const SearchStatistics& s, const RouteList& routes) {
        if (!on_)
            return;
        const long now = clockMilliseconds();
        line_ << " | " << name << " " << (now - last_) << " ms labels " << s.labelsCreated
              << " queued " << s.labelsQueued << " pruned " << s.prunedByBound << " routes "
              << routes.size();
        if (!routes.empty())
            line_ << " best " << routes.front().reducedCost;
        last_ = now;
    }
    void finish() {
        if (on_)
            std::cerr << line_.str() << std::endl;
    }

  private:
    bool on_ = false;
    std::ostringstream line_;
    long last_ = 0;
};

}  // namespace

Pricer::Pricer(SCIP* scip, const char* name, SearchInput search,
               std::vector<SCIP_CONS*> customerConstraints, SCIP_CONS* fleetConstraint,
               BranchingRecords& records)
    : scip::ObjPricer(scip, name, kPricerDescription, 0, TRUE),
      PricerState(std::move(search), std::move(customerConstraints), fleetConstraint, records) {}

SCIP_DECL_PRICERINIT(Pricer::scip_init) {
    (void)pricer;
    return transformPricerHandles(scip, *this);
}

SCIP_DECL_PRICERREDCOST(Pricer::scip_redcost) {
    (void)pricer;
    (void)stopearly;
    *result = SCIP_SUCCESS;
    bool exactSearchCut = false;
    SCIP_CALL(priceRoutes(scip, false, exactSearchCut));
    // A search cut short by the time limit has not shown that no improving
    // column is left, so the node's LP value must not count as its bound.
    if (exactSearchCut) {
        *result = SCIP_DIDNOTRUN;
        return SCIP_OKAY;
    }
    // Every solution below this node uses exactly v routes, none of reduced
    // cost below a lower bound on the least one: its cost is at least the LP
    // value plus v times that bound. The bound is the best route of a
    // completed exact search, or else the completion bounds' least route.
    // Only the bounded search's best is surely the least on the road.
    if (lastLeastKnown && search.method == SearchMethod::Bounded) {
        const double v = SCIPgetRhsLinear(scip, fleetConstraint);
        const double lp = SCIPgetLPObjval(scip);
        *lowerbound = lp + v * std::min(0.0, lastLeast) - 1e-6 * std::max(1.0, std::fabs(lp));
    }
    return SCIP_OKAY;
}

SCIP_DECL_PRICERFARKAS(Pricer::scip_farkas) {
    (void)pricer;
    bool exactSearchCut = false;
    SCIP_CALL(priceRoutes(scip, true, exactSearchCut));
    // Likewise an infeasible LP is not proven infeasible by a cut-short search:
    // without this SCIP would report a feasible problem as infeasible.
    if (exactSearchCut)
        *result = SCIP_DIDNOTRUN;
    return SCIP_OKAY;
}

SCIP_RETCODE Pricer::priceRoutes(SCIP* scip, bool farkas, bool& exactSearchCut) {
    exactSearchCut = false;
    lastLeastKnown = false;
    if (progress != nullptr) {
        progress->poll(scip, false);
        // A long search asks too, at its clock readings.
        if (!search.onClockReading)
            search.onClockReading = [this, scip] { progress->poll(scip, false); };
    }
    // Past the run's time or asked to stop: no search, and SCIP is told.
    if (search.deadline.passed()) {
        exactSearchCut = true;
        return stopSolve(scip, search.deadline);
    }
    const double fleetDual = farkas ? SCIPgetDualfarkasLinear(scip, fleetConstraint)
                                    : SCIPgetDualsolLinear(scip, fleetConstraint);
    // A dive prices in probing, below the node it started from: that node's
    // decisions hold, and only heuristic rounds run (nothing needs proving).
    const bool diving = SCIPinProbing(scip);
    if (diving && search.deadline.elapsedSeconds() > diveEnds)
        return SCIP_OKAY;
    const int64_t nodeNumber =
        SCIPnodeGetNumber(diving ? SCIPgetFocusNode(scip) : SCIPgetCurrentNode(scip));
    // Nothing below appends to the node records, so the reference stays valid.
    NodeBranchingRecord* record = nodeRecordForPricing(nodeRecords, nodeNumber);
    if (record == nullptr) {
        reportMissingNodeRecord(nodeNumber);
        return SCIP_ERROR;
    }
    PricingDuals duals;
    duals.farkas = farkas;
    duals.fleetDual = fleetDual;
    collectCustomerDuals(scip, *this, *record, farkas, duals.pi);
    collectCutDuals(*this, farkas, duals.cuts);
    const std::vector<double>& pi = duals.pi;
    // The arc reductions drop a customer whose pi cannot pay for its visit;
    // the cuts' duals on the arcs in and out of it may, so they count too.
    const std::vector<double> closing = closingDuals(pi, duals.cuts);
    const bool isRoot = nodeNumber == 1;
    const ArcDecisions decisions = arcDecisionsOf(*record);
    const int n = search.numCustomers;
    const double epsilon = search.model.epsilon;

    RouteList routeList;
    PricingTrace trace;
    trace.start(nodeNumber, farkas);
    // The exact graph holds the heuristic one: its completion bounds serve both.
    BitMatrix exactGraph =
        buildPricingGraph(search.feasibleArcs, closing, fleetDual, n, decisions, search.model);
    // Customers on a route the dive fixed are served: no new route may visit them.
    std::vector<int> served;
    if (diving) {
        for (const PricedColumn& column : columns) {
            if (SCIPvarGetLbLocal(column.variable) > 0.5)
                served.insert(served.end(), column.customerIds.begin(), column.customerIds.end());
        }
    }
    auto closeServed = [&served, n](BitMatrix& graph) {
        for (int c : served) {
            for (int k = 0; k < n; ++k) {
                graph[c][k] = false;
                graph[k][c] = false;
            }
        }
    };
    closeServed(exactGraph);
    const bool bounded = search.method == SearchMethod::Bounded;
    if (bounded) {
        // A table as fine, and as early, as the last call's searches were
        // large: a small search would spend more on a table than it saves.
        const double last = static_cast<double>(lastSearchLabels);
        // Farkas calls are few and can be long: always the finest table.
        const double work = farkas ? CompletionBounds::kDefaultWork
                                   : std::clamp(200.0 * last, 5e5, CompletionBounds::kDefaultWork);
        bounds.prepare(search.model, search.customers, exactGraph, pi, search.vehicleCapacity,
                       farkas, work, CompletionBounds::kDefaultBuildAfter, &duals.cuts);
    }
    int64_t searchLabels = 0;
    CompletionBounds* given = bounded ? &bounds : nullptr;
    auto found = [&] { return !routeList.empty() && routeList.front().reducedCost < -epsilon; };
    // The bounded method widens the heuristic arc set twice (each customer
    // keeps 1 - (1 - share) / 2^round of its arcs) before it searches the
    // exact one, as long as the searches so far were far smaller than the
    // last exact one: then they mostly find the columns the narrower one
    // missed, at a fraction of its work.
    // A dive takes what the narrowest round finds: it only has to be quick.
    const int rounds = bounded && !diving ? 3 : 1;
    int64_t roundLabels = 0;
    for (int round = 0; round < rounds; ++round) {
        const double share = 1.0 - (1.0 - search.reductionShare) / (1 << round);
        // A round that took, the last time it ran, more than a quarter of the
        // last exact search is not expected to pay either.
        const int64_t expected = std::max(roundLabels, lastRoundLabels[round]);
        if (round > 0 && (!(share > search.reductionShare) || found() || search.deadline.passed() ||
                          (lastExactLabels > 0 && 4 * expected > lastExactLabels))) {
            break;
        }
        BitMatrix graph = buildHeuristicPricingGraph(search.feasibleArcs, closing, fleetDual, n,
                                                     decisions, epsilon, share, search.customers);
        closeServed(graph);
        closeForcedEnds(graph, decisions);
        SearchCall call{&graph, &decisions, &duals, isRoot, true, given};
        SearchStatistics statistics;
        labelSearch.run(call, routeList, &statistics);
        trace.phase(round == 0 ? "heuristic" : "wider", statistics, routeList);
        roundLabels = statistics.labelsCreated;
        lastRoundLabels[round] = statistics.labelsCreated;
        searchLabels = std::max(searchLabels, statistics.labelsCreated);
    }
    if (progress != nullptr)
        progress->poll(scip, false);
    if (!found() && search.deadline.passed()) {
        exactSearchCut = true;
    } else if (!found() && !diving) {
        // The bounded search on the exact graph may stop once its list is
        // full: those columns are worth as much as the rest of the search
        // would be, and the next call searches again. Only a search that ran
        // to its end tells what is left, so only that one gives a bound.
        closeForcedEnds(exactGraph, decisions);
        SearchCall call{&exactGraph, &decisions, &duals, isRoot, bounded, given};
        SearchStatistics statistics;
        exactSearchCut = !labelSearch.run(call, routeList, &statistics);
        trace.phase(statistics.stoppedWithFullList ? "exact (full list)" : "exact", statistics,
                    routeList);
        searchLabels = std::max(searchLabels, statistics.labelsCreated);
        if (!exactSearchCut)
            lastExactLabels = statistics.labelsCreated;
        if (!exactSearchCut && !statistics.stoppedWithFullList) {
            lastLeastKnown = true;
            lastLeast = routeList.empty() ? 0.0 : routeList.front().reducedCost;
        }
    }
    lastSearchLabels = searchLabels;
    if (!lastLeastKnown && bounded && bounds.built() && !farkas && !diving) {
        lastLeastKnown = true;
        lastLeast = bounds.leastRouteBound(exactGraph, fleetDual);
    }
    trace.finish();
    if (!routeList.empty() && routeList.front().reducedCost <= -epsilon) {
        for (const Route& route : routeList) {
            // A column that SCIP could not take would leave the LP claiming an
            // optimum it has not reached: the failure ends the solve.
            if (route.reducedCost <= -epsilon)
                SCIP_CALL(addColumn(scip, route));
        }
    }
    // The routes a stopped search found are kept; the solve ends after them.
    if (search.deadline.passed())
        SCIP_CALL(stopSolve(scip, search.deadline));
    return SCIP_OKAY;
}

SCIP_RETCODE Pricer::addColumn(SCIP* scip, const Route& route) {
    return addRouteColumn(scip, *this, route);
}

SCIP_RETCODE stopSolve(SCIP* scip, const Deadline& deadline) {
    if (stopRequested()) {
        SCIP_CALL(SCIPinterruptSolve(scip));
        return SCIP_OKAY;
    }
    // SCIP's clock started a little later than the run's: its limit is
    // brought to now, so that it stops on the time limit at once.
    const double solving = SCIPgetSolvingTime(scip);
    double limit = 0.0;
    SCIP_CALL(SCIPgetRealParam(scip, "limits/time", &limit));
    if (deadline.secondsLeft() <= 0.0 && solving < limit)
        SCIP_CALL(SCIPsetRealParam(scip, "limits/time", solving));
    return SCIP_OKAY;
}

SCIP_RETCODE transformPricerHandles(SCIP* scip, PricerState& state) {
    SCIP_CALL(SCIPgetTransformedCons(scip, state.fleetConstraint, &state.fleetConstraint));
    for (SCIP_CONS*& cons : state.customerConstraints) {
        SCIP_CALL(SCIPgetTransformedCons(scip, cons, &cons));
    }
    for (PricedColumn& column : state.columns) {
        SCIP_CALL(SCIPgetTransformedVar(scip, column.variable, &column.variable));
    }
    return SCIP_OKAY;
}

NodeBranchingRecord* nodeRecordForPricing(NodeRecords& records, int64_t nodeNumber) {
    if (nodeNumber == 1 && records.empty())
        records.push_back({1, {}});
    if (nodeNumber < std::numeric_limits<int32_t>::min() ||
        nodeNumber > std::numeric_limits<int32_t>::max()) {
        return nullptr;
    }
    return findNodeRecord(records, static_cast<int32_t>(nodeNumber));
}

void collectCustomerDuals(SCIP* scip, const PricerState& state, const NodeBranchingRecord& record,
                          bool farkas, std::vector<double>& pi) {
    auto dual = [&](SCIP_CONS* cons) {
        return farkas ? SCIPgetDualfarkasSetppc(scip, cons) : SCIPgetDualsolSetppc(scip, cons);
    };
    const int n = state.search.numCustomers;
    assert(static_cast<int>(state.customerConstraints.size()) == n);
    pi.assign(n, 0.0);
    for (const ArcBranchingConstraint& entry : record.arcConstraints) {
        if (!entry.isUpper)
            continue;
        assert(entry.idStartCustomer >= 0 && entry.idStartCustomer < n);
        pi[entry.idStartCustomer] -= dual(entry.constraint);
    }
    for (int j = 0; j < n; ++j) {
        pi[j] -= dual(state.customerConstraints[j]);
    }
}

void collectCutDuals(const PricerState& state, bool farkas, CutDuals& cutDuals) {
    cutDuals = CutDuals{};
    cutDuals.n = state.search.numCustomers;
    for (const CutRow& cut : state.cuts) {
        const double dual = farkas ? SCIProwGetDualfarkas(cut.row) : SCIProwGetDualsol(cut.row);
        if (dual == 0.0)
            continue;
        // A subset row (at most 1) has a dual of at most 0: a charge on the
        // routes through two of its customers.
        if (cut.set.kind == CutKind::Capacity)
            cutDuals.addCapacitySet(cut.set.members, dual);
        else
            cutDuals.addSubsetRow(cut.set.triple, -dual);
    }
}

void reportMissingNodeRecord(int64_t nodeNumber) {
    std::cerr << "No branching record for node " << nodeNumber << std::endl;
}

}  // namespace fleet
