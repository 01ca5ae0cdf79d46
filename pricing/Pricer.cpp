#include "pricing/Pricer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <set>
#include <sstream>
#include <string>

#include <scip/cons_linear.h>
#include <scip/cons_setppc.h>

#include "instance/InstanceData.h"
#include "labelling/Search.h"
#include "network/ArcSets.h"
#include "network/CutSets.h"
#include "run/Clock.h"

namespace fleet {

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
    void value(const char* name, double value) {
        if (on_)
            line_ << " | " << name << " " << value;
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

Pricer::Pricer(SCIP* scip, const char* name, SearchInput search,
               std::vector<SCIP_CONS*> customerConstraints, SCIP_CONS* fleetConstraint,
               BranchingRecords& records)
    : scip::ObjPricer(scip, name, kPricerDescription, 0, TRUE),
      PricerState(std::move(search), std::move(customerConstraints), fleetConstraint, records),
      openArcs(this->search.feasibleArcs),
      demandBound(fleetDemandBound(this->search.customers, this->search.numCustomers,
                                   this->search.vehicleCapacity)),
      lastFixingThreshold(std::numeric_limits<double>::infinity()),
      lastEnumerationThreshold(std::numeric_limits<double>::infinity()) {}

SCIP_DECL_PRICERINIT(Pricer::scip_init) {
    (void)pricer;
    return transformPricerHandles(scip, *this);
}

SCIP_DECL_PRICERREDCOST(Pricer::scip_redcost) {
    (void)pricer;
    (void)stopearly;
    *result = SCIP_SUCCESS;
    bool exactSearchCut = false;
    SCIP_CALL(priceRoutesOrStop(scip, false, exactSearchCut));
    // A search cut short by the time limit has not shown that no improving
    // column is left, so the node's LP value must not count as its bound;
    // the bound below still holds.
    if (exactSearchCut)
        *result = SCIP_DIDNOTRUN;
    // Every solution below this node uses at most v routes (exactly v unless
    // the fleet row says at most), none of reduced cost below a lower bound on
    // the least one: its cost is at least the LP value plus v times that
    // bound, or the LP value when the bound is not negative. The bound is the
    // best route of a completed exact search, the least a stopped one left
    // possible, or the completion bounds' least route, whichever is highest.
    // Only the bounded search's best is surely the least on the road.
    // A probe at scaled duals may give a higher one.
    if (lastLeastKnown && search.method == SearchMethod::Bounded) {
        const double v = SCIPgetRhsLinear(scip, fleetConstraint);
        const double lp = SCIPgetLPObjval(scip);
        *lowerbound = lp + v * std::min(0.0, lastLeast) - 1e-6 * std::max(1.0, std::fabs(lp));
    }
    if (probeBound > *lowerbound)
        *lowerbound = probeBound;
    return SCIP_OKAY;
}

SCIP_DECL_PRICERFARKAS(Pricer::scip_farkas) {
    (void)pricer;
    // A fleet that cannot carry the customers' demand leaves every LP of the
    // run infeasible whatever routes join it (each carries at most the
    // capacity), where an exact Farkas search at 50 ports and more can take
    // the whole time limit to show as much.
    if (SCIPgetRhsLinear(scip, fleetConstraint) < static_cast<double>(demandBound) - 0.5) {
        *result = SCIP_SUCCESS;
        return SCIP_OKAY;
    }
    bool exactSearchCut = false;
    SCIP_CALL(priceRoutesOrStop(scip, true, exactSearchCut));
    // Likewise an infeasible LP is not proven infeasible by a cut-short search:
    // without this SCIP would report a feasible problem as infeasible.
    if (exactSearchCut)
        *result = SCIP_DIDNOTRUN;
    return SCIP_OKAY;
}

SCIP_RETCODE Pricer::priceRoutesOrStop(SCIP* scip, bool farkas, bool& exactSearchCut) {
    try {
        return priceRoutes(scip, farkas, exactSearchCut);
    } catch (const std::bad_alloc&) {
        // A search that outgrew the memory faster than the watch could look
        // gives back what the call had taken as it unwinds: the run ends at
        // once, as at the memory limit, with the best solution it has. The
        // call has shown nothing about the columns, so it proves nothing.
        exactSearchCut = true;
        lastLeastKnown = false;
        probeBound = -std::numeric_limits<double>::infinity();
        requestStopOutOfMemory();
        SCIP_CALL(SCIPinterruptSolve(scip));
        return SCIP_OKAY;
    }
}

SCIP_RETCODE Pricer::priceRoutes(SCIP* scip, bool farkas, bool& exactSearchCut) {
    exactSearchCut = false;
    lastLeastKnown = false;
    probeBound = -std::numeric_limits<double>::infinity();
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
    // The root left a gap: fixing and enumeration, once the tree has started.
    if (rootBound.known && !farkas && !gap.enumerated && !SCIPinProbing(scip) &&
        SCIPnodeGetNumber(SCIPgetCurrentNode(scip)) != 1)
        SCIP_CALL(finishAtSmallGap(scip));
    // Every route a better solution may use is a column already.
    if (gap.enumerated)
        return SCIP_OKAY;
    Call call;
    bool priced = false;
    SCIP_CALL(startCall(scip, farkas, call, priced));
    if (!priced)
        return SCIP_OKAY;
    PricingTrace trace;
    int64_t searchLabels = 0;
    const CallKind kind = farkas        ? CallKind::Farkas
                          : call.diving ? CallKind::Dive
                                        : CallKind::Reduced;
    const StabiliseTuning& stabilise = search.tuning.stabilise;
    if (stabilise.on != 0 && kind == CallKind::Reduced)
        enterNode(stabiliser, call.nodeNumber, stabilise);
    const bool smoothedFound =
        pricesSmoothed(stabiliser, stabilise, kind) && runSmoothedRounds(call, searchLabels, trace);
    // Smoothed rounds that keep finding columns leave a degenerate root without
    // an exact search, so the probes are its only bound there too.
    if (smoothedFound && probeWhenDue(scip, call, false, searchLabels, trace))
        ++stabiliser.smoothedProbes;
    // After a mispricing with the time up, nothing is shown: the call stops.
    if (!smoothedFound && call.mispriced && search.deadline.passed())
        exactSearchCut = true;
    else if (!smoothedFound)
        exactSearchCut = priceAtTrueDuals(scip, call, farkas, searchLabels, trace);
    history.lastSearchLabels = searchLabels;
    if (stabilise.on != 0 && kind == CallKind::Reduced && !smoothedFound)
        updateStabiliser(scip, call);
    trace.finish();
    SCIP_CALL(addColumns(scip, call));
    // A converged root LP with a proven bound: what the steps at a small gap
    // start from once the tree has started.
    if (!exactSearchCut && !farkas && !call.diving && call.nodeNumber == 1 && lastLeastKnown &&
        !found(call) && search.method == SearchMethod::Bounded) {
        rootBound = {true, call.duals, SCIPgetLPObjval(scip), call.vehicles, lastLeast};
    }
    // The routes a stopped search found are kept; the solve ends after them.
    if (search.deadline.passed())
        SCIP_CALL(stopSolve(scip, search.deadline));
    return SCIP_OKAY;
}

bool Pricer::priceAtTrueDuals(SCIP* scip, Call& call, bool farkas, int64_t& searchLabels,
                              PricingTrace& trace) {
    const bool bounded = search.method == SearchMethod::Bounded;
    prepareBounds(call, farkas);
    if (!call.mispriced)
        trace.start(call.nodeNumber, farkas);
    runHeuristicRounds(call, searchLabels, trace);
    if (progress != nullptr)
        progress->poll(scip, false);
    bool exactSearchCut = false;
    const bool exact = !found(call) && !call.diving && !search.deadline.passed();
    if (!found(call) && search.deadline.passed())
        exactSearchCut = true;
    else if (exact)
        exactSearchCut = !runExactSearch(call, searchLabels, trace);
    // Only a reduced-cost call at the node bounds it.
    const bool boundsNode = bounded && !farkas && !call.diving;
    if (boundsNode && bounds.built())
        noteLeast(bounds.leastRouteBound(call.exactGraph, call.duals.fleetDual));
    // Last, as it prepares the bound tables for duals of its own.
    if (!farkas && !call.diving)
        probeWhenDue(scip, call, exact, searchLabels, trace);
    return exactSearchCut;
}

bool Pricer::probeWhenDue(SCIP* scip, Call& call, bool exact, int64_t& searchLabels,
                          PricingTrace& trace) {
    const bool probe = search.method == SearchMethod::Bounded && !exact && found(call) &&
                       !search.deadline.passed() && probeRuns(history, search.tuning.rounds);
    if (probe)
        runBoundProbe(call, SCIPgetLPObjval(scip), searchLabels, trace);
    history.callsWithoutExact = exact || probe ? 0 : history.callsWithoutExact + 1;
    if (exact || probe)
        history.labelsWithoutExact = 0;
    return probe;
}

void Pricer::noteLeast(double least) {
    lastLeast = lastLeastKnown ? std::max(lastLeast, least) : least;
    lastLeastKnown = true;
}

void Pricer::prepareBounds(const Call& call, bool farkas) {
    if (search.method != SearchMethod::Bounded)
        return;
    bounds.prepare(
        search.model, search.customers, call.exactGraph, call.duals.pi, search.vehicleCapacity,
        farkas,
        boundsForCall(history, farkas, search.tuning.bounds, arcsBetweenCustomers(call.exactGraph),
                      static_cast<std::size_t>(search.numCustomers)),
        &call.duals.cuts);
}

bool Pricer::runSmoothedRounds(Call& call, int64_t& searchLabels, PricingTrace& trace) {
    Call smoothed = call;
    smoothed.smoothed = true;
    smoothed.duals = smoothedDuals(stabiliser, call.duals);
    smoothed.closing = closingDuals(smoothed.duals.pi, smoothed.duals.cuts);
    smoothed.exactGraph = buildPricingGraph(openArcs, smoothed.closing, smoothed.duals.fleetDual,
                                            search.numCustomers, smoothed.decisions, search.model);
    closeServed(smoothed, smoothed.exactGraph);
    prepareBounds(smoothed, false);
    trace.start(call.nodeNumber, false);
    trace.value("factor", stabiliser.factor);
    ++stabiliser.smoothedCalls;
    runHeuristicRounds(smoothed, searchLabels, trace);
    // The subgradient of the bound at the smoothed duals is that of their best route.
    if (search.tuning.stabilise.automatic != 0 && !smoothed.routes.empty())
        adjustFactor(stabiliser, boundSlopeTowardsTrue(stabiliser, call.duals,
                                                       smoothed.routes.front(), call.vehicles));
    keepImprovingAtTrueDuals(smoothed.routes, call.duals, search.model.epsilon);
    if (smoothed.routes.empty()) {
        call.mispriced = true;
        ++stabiliser.mispricings;
        trace.phase("mispriced");
        return false;
    }
    trace.value("improving at the true duals", static_cast<double>(smoothed.routes.size()));
    call.routes = std::move(smoothed.routes);
    return true;
}

void Pricer::updateStabiliser(SCIP* scip, const Call& call) {
    const StabiliseTuning& tuning = search.tuning.stabilise;
    if (tuning.automatic != 0 && !call.mispriced && found(call))
        adjustFactor(stabiliser, boundSlopeTowardsTrue(stabiliser, call.duals, call.routes.front(),
                                                       call.vehicles));
    // The same bound the node reports: the LP value and v times the least
    // reduced cost an exact look at the true duals allows.
    if (lastLeastKnown && search.method == SearchMethod::Bounded) {
        const double bound = SCIPgetLPObjval(scip) + call.vehicles * std::min(0.0, lastLeast);
        offerBound(stabiliser, call.duals, bound);
    }
}

SCIP_RETCODE Pricer::startCall(SCIP* scip, bool farkas, Call& call, bool& priced) {
    priced = false;
    // A dive prices in probing, below the node it started from: that node's
    // decisions hold, and only heuristic rounds run (nothing needs proving).
    call.diving = SCIPinProbing(scip);
    if (call.diving && search.deadline.elapsedSeconds() > diveEnds)
        return SCIP_OKAY;
    call.nodeNumber =
        SCIPnodeGetNumber(call.diving ? SCIPgetFocusNode(scip) : SCIPgetCurrentNode(scip));
    // Nothing below appends to the node records, so the reference stays valid.
    NodeBranchingRecord* record = nodeRecordForPricing(nodeRecords, call.nodeNumber);
    if (record == nullptr) {
        reportMissingNodeRecord(call.nodeNumber);
        return SCIP_ERROR;
    }
    call.vehicles = SCIPgetRhsLinear(scip, fleetConstraint);
    PricingDuals& duals = call.duals;
    duals.farkas = farkas;
    duals.fleetDual = farkas ? SCIPgetDualfarkasLinear(scip, fleetConstraint)
                             : SCIPgetDualsolLinear(scip, fleetConstraint);
    collectCustomerDuals(scip, *this, *record, farkas, duals.pi);
    collectCutDuals(*this, farkas, duals.cuts);
    // The arc reductions drop a customer whose pi cannot pay for its visit;
    // the cuts' duals on the arcs in and out of it may, so they count too.
    call.closing = closingDuals(duals.pi, duals.cuts);
    call.decisions = arcDecisionsOf(*record);
    // Customers on a route the dive fixed are served: no new route may visit them.
    if (call.diving) {
        for (const PricedColumn& column : columns) {
            if (SCIPvarGetLbLocal(column.variable) > 0.5)
                call.served.insert(call.served.end(), column.customerIds.begin(),
                                   column.customerIds.end());
        }
    }
    // The exact graph holds the heuristic one: its completion bounds serve both.
    call.exactGraph = buildPricingGraph(openArcs, call.closing, duals.fleetDual,
                                        search.numCustomers, call.decisions, search.model);
    closeServed(call, call.exactGraph);
    priced = true;
    return SCIP_OKAY;
}

void Pricer::closeServed(const Call& call, BitMatrix& graph) const {
    const int n = search.numCustomers;
    for (int c : call.served) {
        for (int k = 0; k < n; ++k) {
            graph[c][k] = false;
            graph[k][c] = false;
        }
    }
}

bool Pricer::found(const Call& call) const {
    return !call.routes.empty() && call.routes.front().reducedCost < -search.model.epsilon;
}

void Pricer::runHeuristicRounds(Call& call, int64_t& searchLabels, PricingTrace& trace) {
    CompletionBounds* given = search.method == SearchMethod::Bounded ? &bounds : nullptr;
    const bool atRoot = call.nodeNumber == 1;
    const int rounds = heuristicRounds(search.tuning.rounds, search.method, call.diving);
    RoundsSoFar soFar;
    for (int round = 0; round < rounds; ++round) {
        soFar.found = found(call);
        soFar.timeUp = search.deadline.passed();
        if (!roundRuns(round, soFar, search.reductionShare, history, search.tuning.rounds))
            break;
        BitMatrix graph = buildHeuristicPricingGraph(
            openArcs, call.closing, call.duals.fleetDual, search.numCustomers, call.decisions,
            search.model.epsilon, roundShare(search.reductionShare, round), search.customers);
        closeServed(call, graph);
        closeForcedEnds(graph, call.decisions);
        SearchCall how{&graph, &call.decisions, &call.duals, atRoot, true, given};
        // A smoothed round is a guide only: the true duals' rounds follow when it gives up.
        if (call.smoothed)
            how.labelLimit = search.tuning.stabilise.labels;
        SearchStatistics statistics;
        runSearch(how, call.routes, statistics);
        const char* name = round == 0 ? "heuristic" : "wider";
        if (call.smoothed)
            name = round == 0 ? "smoothed heuristic" : "smoothed wider";
        trace.phase(name, statistics, call.routes);
        soFar.previousRoundLabels = statistics.labelsCreated;
        history.labelsWithoutExact += statistics.labelsCreated;
        history.lastRoundLabels[round] = statistics.labelsCreated;
        searchLabels = std::max(searchLabels, statistics.labelsCreated);
    }
}

bool Pricer::runExactSearch(Call& call, int64_t& searchLabels, PricingTrace& trace) {
    const bool bounded = search.method == SearchMethod::Bounded;
    // The bounded search on the exact graph may stop once its list is full:
    // those columns are worth as much as the rest of the search would be, and
    // the next call searches again. Only a search that ran to its end tells
    // what is left, so only that one gives a bound.
    closeForcedEnds(call.exactGraph, call.decisions);
    const SearchCall how{&call.exactGraph,     &call.decisions, &call.duals,
                         call.nodeNumber == 1, bounded,         bounded ? &bounds : nullptr};
    SearchStatistics statistics;
    const bool complete = runSearch(how, call.routes, statistics);
    trace.phase(statistics.stoppedWithFullList ? "exact (full list)" : "exact", statistics,
                call.routes);
    trace.value("unseen", statistics.leastUnseen);
    searchLabels = std::max(searchLabels, statistics.labelsCreated);
    if (complete)
        history.lastExactLabels = statistics.labelsCreated;
    if (complete && !statistics.stoppedWithFullList)
        noteLeast(call.routes.empty() ? 0.0 : call.routes.front().reducedCost);
    else if (bounded && !call.duals.farkas)
        noteLeast(statistics.leastUnseen);
    return complete;
}

void Pricer::runBoundProbe(Call& call, double lp, int64_t& searchLabels, PricingTrace& trace) {
    const RoundTuning& tuning = search.tuning.rounds;
    const double tolerance = 1e-6 * std::max(1.0, std::fabs(lp));
    Call probe;
    probe.nodeNumber = call.nodeNumber;
    probe.vehicles = call.vehicles;
    probe.decisions = call.decisions;
    // The duals times the factor pay factor times what the LP's do: with the
    // least route bound of their tables, a bound of the node. Each look builds
    // the tables at once, so that no label the search leaves waiting goes
    // without a bound.
    const auto scaleTo = [&](double factor) {
        probe.duals = scaledDuals(call.duals, factor);
        probe.closing = closingDuals(probe.duals.pi, probe.duals.cuts);
        probe.exactGraph = buildPricingGraph(openArcs, probe.closing, probe.duals.fleetDual,
                                             search.numCustomers, probe.decisions, search.model);
        closeForcedEnds(probe.exactGraph, probe.decisions);
        prepareBounds(probe, false);
        bounds.build(splitSearch.parts());
        const double least = bounds.leastRouteBound(probe.exactGraph, probe.duals.fleetDual);
        return factor * lp + call.vehicles * std::min(0.0, least) - tolerance;
    };
    constexpr double kLeastFactor = 0.02;
    const Peak peak = tuning.probeSteps > 0
                          ? highestFactor(scaleTo, kLeastFactor, std::max(tuning.probeSteps, 2))
                          : Peak{1.0, scaleTo(1.0)};
    probeBound = std::max(probeBound, peak.value);
    trace.value("probe factor", peak.factor);
    trace.value("tables' bound", peak.value);
    // Scaled duals with a proven bound are as good a centre as the true ones:
    // on a degenerate root they may be the only point with a bound above 0.
    const StabiliseTuning& stabilise = search.tuning.stabilise;
    const bool centre = stabilise.on != 0 && stabilise.probeCentre != 0;
    if (centre)
        offerBound(stabiliser, scaledDuals(call.duals, peak.factor), peak.value);
    if (tuning.probeLabels <= 0)
        return;
    // At the peak the tables already prune every start; the search may prove
    // more nearer the LP's duals, where the tables promise less.
    const double factor = peak.factor + tuning.probeReach * (1.0 - peak.factor);
    scaleTo(factor);
    SearchCall how{
        &probe.exactGraph, &probe.decisions, &probe.duals, call.nodeNumber == 1, false, &bounds};
    how.labelLimit = tuning.probeLabels;
    SearchStatistics statistics;
    const bool complete = runSearch(how, probe.routes, statistics);
    trace.phase(complete ? "probe (complete)" : "probe", statistics, probe.routes);
    searchLabels = std::max(searchLabels, statistics.labelsCreated);
    const double least = complete ? (probe.routes.empty() ? 0.0 : probe.routes.front().reducedCost)
                                  : statistics.leastUnseen;
    const double bound = factor * lp + call.vehicles * std::min(0.0, least) - tolerance;
    probeBound = std::max(probeBound, bound);
    trace.value("factor", factor);
    trace.value("bound", bound);
    if (centre)
        offerBound(stabiliser, probe.duals, bound);
    // Its routes, priced at the true duals, join those the rounds found.
    keepImprovingAtTrueDuals(probe.routes, call.duals, search.model.epsilon);
    std::set<std::vector<int>> known;
    for (const Label& route : call.routes)
        known.insert(customerIdsOf(route));
    for (Label& route : probe.routes) {
        if (known.insert(customerIdsOf(route)).second)
            call.routes.push_back(std::move(route));
    }
    std::stable_sort(call.routes.begin(), call.routes.end(),
                     [](const Label& a, const Label& b) { return a.reducedCost < b.reducedCost; });
}

bool Pricer::runSearch(const SearchCall& how, RouteList& routes, SearchStatistics& statistics) {
    // The last call's size decides, so that the choice is the same in every
    // run with as many threads.
    if (splitSearch.parts() > 1 && history.lastSearchLabels >= search.tuning.threads.splitLabels)
        return splitSearch.run(how, routes, &statistics);
    return labelSearch.run(how, routes, &statistics);
}

SCIP_RETCODE Pricer::addColumns(SCIP* scip, const Call& call) {
    const double epsilon = search.model.epsilon;
    if (call.routes.empty() || call.routes.front().reducedCost > -epsilon)
        return SCIP_OKAY;
    for (const Route& route : call.routes) {
        // A column that SCIP could not take would leave the LP claiming an
        // optimum it has not reached: the failure ends the solve.
        if (route.reducedCost <= -epsilon)
            SCIP_CALL(addColumn(scip, route));
    }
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
            cutDuals.addSubsetRow(cut.set.triple, -dual, cut.set.memory);
    }
}

void reportMissingNodeRecord(int64_t nodeNumber) {
    std::cerr << "No branching record for node " << nodeNumber << std::endl;
}

}  // namespace fleet
