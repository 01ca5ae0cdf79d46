#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <objscip/objpricer.h>
#include <scip/scip.h>

#include "labelling/CompletionBound.h"
#include "labelling/PricingRounds.h"
#include "labelling/Search.h"
#include "labelling/SplitSearch.h"
#include "labelling/Stabilisation.h"
#include "pricing/PricerState.h"
#include "pricing/Progress.h"

namespace fleet {

inline constexpr const char* kPricerDescription = "Finds tour with negative reduced cost.";

// The column generator: reads the duals of the master rows and of the forcing
// arc constraints at the node, runs route generation (heuristic arc set first,
// exact only when that finds nothing; the bounded exact search stops early once
// its list is full) and turns every route of negative reduced cost into a
// master column. SCIP owns it once it is included.
class PricingTrace;

class Pricer : public scip::ObjPricer, public PricerState {
  public:
    Pricer(SCIP* scip, const char* name, SearchInput search,
           std::vector<SCIP_CONS*> customerConstraints, SCIP_CONS* fleetConstraint,
           BranchingRecords& records);
    ~Pricer() override = default;

    SCIP_DECL_PRICERINIT(scip_init) override;
    SCIP_DECL_PRICERREDCOST(scip_redcost) override;
    SCIP_DECL_PRICERFARKAS(scip_farkas) override;

    // One pricing call. `exactSearchCut` tells whether the exact search ran and
    // was stopped by the time limit before it had looked at every label.
    SCIP_RETCODE priceRoutes(SCIP* scip, bool farkas, bool& exactSearchCut);
    // The same, a failed allocation turned into a stop at the memory limit.
    SCIP_RETCODE priceRoutesOrStop(SCIP* scip, bool farkas, bool& exactSearchCut);
    SCIP_RETCODE addColumn(SCIP* scip, const Route& route);

    // The node's stability centre and factor, with its counts.
    const Stabiliser& stabilisation() const { return stabiliser; }

    // Asked around every search, when set; not owned.
    ProgressMeter* progress = nullptr;

    // What the steps at a small root gap did, for the log and the benchmarks.
    struct GapCounts {
        int fixingRuns = 0;
        int removedArcs = 0;
        int64_t enumeratedRoutes = 0;  // of a complete enumeration
        bool enumerated = false;       // the tree prices no more
    };
    const GapCounts& gapCounts() const { return gap; }

  private:
    // One pricing call at a node: what every step of it reads.
    struct Call {
        int64_t nodeNumber = 0;
        bool diving = false;
        bool smoothed = false;   // its duals are smoothed ones, not the LP's
        bool mispriced = false;  // its rounds at smoothed duals found nothing
        double vehicles = 0.0;   // the fleet row's right-hand side
        ArcDecisions decisions;
        PricingDuals duals;
        std::vector<double> closing;  // pi with the cuts' arc terms, for the arc reductions
        std::vector<int> served;      // customers on a route the dive fixed
        BitMatrix exactGraph;
        RouteList routes;
    };

    // Reads the node, its duals and its exact graph; `priced` false when the
    // call has nothing to do (a dive whose time is up).
    SCIP_RETCODE startCall(SCIP* scip, bool farkas, Call& call, bool& priced);
    void closeServed(const Call& call, BitMatrix& graph) const;
    void prepareBounds(const Call& call, bool farkas);
    // The heuristic rounds at smoothed duals; true when they found a route of
    // negative reduced cost at the true duals, which then are `call`'s routes.
    bool runSmoothedRounds(Call& call, int64_t& searchLabels, PricingTrace& trace);
    // The plain call: heuristic rounds, then the exact search when they found
    // nothing. Returns whether an exact search was cut short by the time limit.
    bool priceAtTrueDuals(SCIP* scip, Call& call, bool farkas, int64_t& searchLabels,
                          PricingTrace& trace);
    // The centre and the factor learn from a call at the true duals.
    void updateStabiliser(SCIP* scip, const Call& call);
    void runHeuristicRounds(Call& call, int64_t& searchLabels, PricingTrace& trace);
    bool runExactSearch(Call& call, int64_t& searchLabels, PricingTrace& trace);
    // After heuristic rounds that found columns: the bound tables at the LP's
    // duals times the factor that bounds the node best, and an exact search of
    // limited size there, for the node's bound; its new routes join the call's.
    void runBoundProbe(Call& call, double lp, int64_t& searchLabels, PricingTrace& trace);
    // After the rounds of a reduced-cost call, smoothed or not: the probe when
    // one is due (true when it ran), and the count of calls and labels since
    // the last bound.
    bool probeWhenDue(SCIP* scip, Call& call, bool exact, int64_t& searchLabels,
                      PricingTrace& trace);
    // A lower bound on the least reduced cost at the call's duals; the best one known counts.
    void noteLeast(double least);
    // One search, split over the threads once the searches are large enough.
    bool runSearch(const SearchCall& how, RouteList& routes, SearchStatistics& statistics);
    SCIP_RETCODE addColumns(SCIP* scip, const Call& call);
    bool found(const Call& call) const;
    // The root's last LP whose column generation ended with a proven bound:
    // its duals, value, fleet and least reduced cost.
    struct RootBound {
        bool known = false;
        PricingDuals duals;
        double lp = 0.0;
        double vehicles = 0.0;
        double least = 0.0;
    };
    // Once the tree has started (the root did not close its gap): arc fixing
    // and route enumeration with the root's bound, when the gap to the
    // incumbent is small.
    SCIP_RETCODE finishAtSmallGap(SCIP* scip);
    SCIP_RETCODE addEnumeratedColumns(SCIP* scip, const RouteList& routes, int64_t& added);

    CompletionBounds bounds;          // rebuilt by every pricing call; its tables are reused
    LabelSearch labelSearch{search};  // its buffers serve every search of the solve
    SplitSearch splitSearch{search, search.threads};  // the same on several threads
    // Of the last pricing call: a lower bound on the reduced cost of every
    // route at the node, when it has one.
    bool lastLeastKnown = false;
    double lastLeast = 0.0;
    // The node's bound by the last call's probe; minus infinity if none.
    double probeBound = -std::numeric_limits<double>::infinity();
    PricingHistory history;
    Stabiliser stabiliser;
    // The arcs every pricing graph is built from: the feasible ones less those
    // fixing at the root removed, for the whole tree.
    BitMatrix openArcs;
    // The fewest routes that can carry the customers' demand.
    int demandBound;
    double lastFixingThreshold;
    double lastEnumerationThreshold;
    bool lastFixingComplete = false;
    int64_t lastFixingLabels = 0;
    RootBound rootBound;
    GapCounts gap;
};

// The pieces of the pricer that need no route generation, so that a master
// can also be driven with columns from elsewhere.

// Replaces the fleet row, the customer rows and every column's variable by
// their transformed counterparts, in that order.
SCIP_RETCODE transformPricerHandles(SCIP* scip, PricerState& state);

// The record of the node being priced; creates the root record {1, none} the
// first time the root is priced. Null when the node has none.
NodeBranchingRecord* nodeRecordForPricing(NodeRecords& records, int64_t nodeNumber);

// pi[j] = minus the dual of customer j's row, minus the duals of the forcing
// constraints in force whose arc starts at j; Farkas values when `farkas`.
void collectCustomerDuals(SCIP* scip, const PricerState& state, const NodeBranchingRecord& record,
                          bool farkas, std::vector<double>& pi);

// "x" then "_<id>" for every customer in order, cut at 254 characters.
void formatColumnName(const std::vector<int>& customerIds, char (&name)[255]);

// The new binary master variable of a route with its coefficients in the
// customer rows, the arc constraints of branched arcs and the fleet row; at sea
// a column repeating an existing customer sequence is reported (and the
// transformed problem written to "test.lp") but still added.
SCIP_RETCODE addRouteColumn(SCIP* scip, PricerState& state, const Route& route);

// Ends the solve once the deadline has passed: SCIPinterruptSolve when a stop
// was requested, SCIP's time limit brought to now when the time is up.
SCIP_RETCODE stopSolve(SCIP* scip, const Deadline& deadline);

// The reduced-cost terms of the master's cuts at the current LP (Farkas
// values when `farkas`).
void collectCutDuals(const PricerState& state, bool farkas, CutDuals& cutDuals);

// Prints which node lacks its branching record.
void reportMissingNodeRecord(int64_t nodeNumber);

}  // namespace fleet
