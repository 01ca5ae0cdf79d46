// The pool index against the scan: the same searches, label for label.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "labelling/Extension.h"
#include "labelling/Search.h"
#include "labelling/SearchFixtures.h"
#include "network/SearchInput.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

using testing::dualsOf;
using testing::readGenerated;
using testing::searchInputFor;

// pi: minus `share` of each customer's one-customer route cost, as after a
// first round of columns; a larger share pays for longer routes and so
// grows the pools.
std::vector<double> routeDuals(const SearchInput& input, double share, bool farkas) {
    const int n = input.numCustomers;
    // With all arcs allowed, the duals come from the customers and the cost model alone, not from
    // a pricing graph.
    const BitMatrix all(n, std::vector<bool>(n, true));
    const PricingDuals zero = PricingDuals::none(n);
    const LabelMaker maker(input.customers, input.model, input.lowerSpeedArcs, all,
                           static_cast<double>(input.vehicleCapacity));
    std::vector<double> pi(n, 0.0);
    Label l;
    for (const Customer& c : input.customers) {
        // A customer that no route can start with keeps its pi of 0.
        if (!maker.root(c.id, zero, l))
            continue;
        maker.price(l, false);
        // Farkas pricing reads the pi alone: a positive ray value pays a visit.
        pi[c.id] = farkas ? share : -share * l.routeCost;
    }
    return pi;
}

// Subset rows over random triples, charging about a tenth of a dual each.
CutDuals subsetRows(int n, const std::vector<double>& pi, uint32_t seed) {
    // The generator is seeded from the case, so a failing run can be repeated with the same
    // triples.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> pick(0, n - 1);
    CutDuals cuts;
    cuts.n = n;
    for (int k = 0; k < 12; ++k) {
        const std::array<int32_t, 3> triple{pick(rng), pick(rng), pick(rng)};
        // The three picks are independent and may coincide. Such a triple is dropped and not drawn
        // again, so 12 is the upper limit on the rows, not their exact number.
        if (triple[0] == triple[1] || triple[0] == triple[2] || triple[1] == triple[2])
            continue;
        // The charge follows the first customer of the triple: a pi of -20 gives 0.1 * 20 + 1 = 3.
        // The added 1.0 keeps it positive even where that pi is 0.
        cuts.addSubsetRow(triple, 0.1 * std::abs(pi[triple[0]]) + 1.0);
    }
    return cuts;
}

// What one search leaves behind for the comparison; complete holds the value that run returned.
struct Outcome {
    RouteList routes;
    SearchStatistics statistics;
    bool complete = false;
};

// Runs one search from scratch with the given pool index setting. The input is taken by value, so
// the setting stays out of the caller's copy, and both the graph and the LabelSearch are built
// anew, so nothing carries over from the scan to the indexed run.
Outcome searchWith(SearchInput input, int32_t poolIndex, const PricingDuals& duals,
                   const SearchCall& how) {
    input.tuning.search.poolIndex = poolIndex;
    BitMatrix graph =
        how.heuristic ? buildHeuristicPricingGraph(input.feasibleArcs, duals.pi, duals.fleetDual,
                                                   input.numCustomers, {}, input.model.epsilon,
                                                   input.reductionShare, input.customers)
                      : buildPricingGraph(input.feasibleArcs, duals.pi, duals.fleetDual,
                                          input.numCustomers, {}, input.model);
    const ArcDecisions none;
    // The call is copied because it is given pointers to the local graph and decisions, which are
    // valid only until this function returns; the caller's how never holds them.
    SearchCall call = how;
    call.graph = &graph;
    call.decisions = &none;
    call.duals = &duals;
    Outcome out;
    LabelSearch search(input);
    out.complete = search.run(call, out.routes, &out.statistics);
    return out;
}

// Compares two outcomes exactly. Costs are tested with EXPECT_EQ and no tolerance, and label ids
// must agree too, so the indexed search has to create its labels in the same order and not merely
// find routes of equal cost.
void expectSame(const Outcome& scan, const Outcome& indexed, const std::string& where) {
    EXPECT_EQ(scan.complete, indexed.complete) << where;
    EXPECT_EQ(scan.statistics.labelsCreated, indexed.statistics.labelsCreated) << where;
    EXPECT_EQ(scan.statistics.labelsQueued, indexed.statistics.labelsQueued) << where;
    EXPECT_EQ(scan.statistics.labelsExpanded, indexed.statistics.labelsExpanded) << where;
    EXPECT_EQ(scan.statistics.prunedByBound, indexed.statistics.prunedByBound) << where;
    EXPECT_EQ(scan.statistics.stoppedWithFullList, indexed.statistics.stoppedWithFullList) << where;
    // The loop below indexes both lists by one counter, so unequal sizes must end the comparison
    // here. The assertion leaves only this function; the test goes on with its next combination.
    ASSERT_EQ(scan.routes.size(), indexed.routes.size()) << where;
    for (std::size_t r = 0; r < scan.routes.size(); ++r) {
        const Label& a = scan.routes[r];
        const Label& b = indexed.routes[r];
        EXPECT_EQ(a.labelId, b.labelId) << where << " route " << r;
        EXPECT_EQ(customerIdsOf(a), customerIdsOf(b)) << where << " route " << r;
        EXPECT_EQ(a.reducedCost, b.reducedCost) << where << " route " << r;
        EXPECT_EQ(a.routeCost, b.routeCost) << where << " route " << r;
    }
}

struct Case {
    Fleet fleet;
    int customers;  // above 64: two words per visited set
    int minWidth;
    int maxWidth;
    uint32_t seed;
};

// Starts from the defaults of the fleet and then lays the case's values over them. The order
// matters: options that the case does not name keep their fleet's default.
GeneratorOptions optionsFor(const Case& c, uint32_t seed) {
    GeneratorOptions o =
        c.fleet == Fleet::Sea ? maritimeOptions(seed, c.customers) : GeneratorOptions{};
    o.seed = seed;
    o.customers = c.customers;
    o.minWidth = c.minWidth;
    o.maxWidth = c.maxWidth;
    return o;
}

// Every pool indexed from its first label (1) against every pool scanned (0),
// in both methods, exact and heuristic, reduced-cost and Farkas pricing, with
// and without subset rows, for elementary routes and ng-routes: the same
// labels, statistics and routes.
TEST(PoolIndex, SearchesMatchTheScanLabelForLabel) {
    // Each fleet has one case below 64 customers and one above, so visited sets of one word and of
    // two are both compared.
    const Case cases[] = {{Fleet::Road, 30, 2500, 5000, 3},
                          {Fleet::Road, 70, 1000, 2000, 11},
                          {Fleet::Sea, 40, 60, 120, 11},
                          {Fleet::Sea, 70, 40, 80, 3}};
    int64_t largest = 0;
    for (const Case& c : cases) {
        {
            const uint32_t seed = c.seed;
            // The instance is generated once per case and shared by its 32 combinations of five
            // two-way choices, which makes 128 comparisons, or 256 searches, over the four cases.
            const InstanceData data = readGenerated(generateInstance(optionsFor(c, seed)), c.fleet);
            const SearchInput base = searchInputFor(data, c.fleet);
            const int n = base.numCustomers;
            for (const bool farkas : {false, true}) {
                const std::vector<double> pi = routeDuals(base, farkas ? 1.0 : 1.2, farkas);
                const CutDuals rows = subsetRows(n, pi, seed);
                for (const bool withRows : {false, true}) {
                    // The same rows serve both settings of withRows; a null pointer leaves them
                    // out, so the two differ in nothing but the cuts.
                    const PricingDuals duals = dualsOf(pi, 0.0, farkas, withRows ? &rows : nullptr);
                    for (const SearchMethod method : {SearchMethod::Bounded, SearchMethod::Basic}) {
                        for (const bool heuristic : {false, true}) {
                            for (const int ngSize : {0, 8}) {
                                // A fresh copy for each combination, since the method and the ng
                                // memory are written into it and must not leak into the next one.
                                SearchInput input = base;
                                input.method = method;
                                buildNgMemory(input, ngSize);
                                SearchCall how;
                                how.atRoot = true;
                                how.heuristic = heuristic;
                                std::ostringstream where;
                                where << (c.fleet == Fleet::Road ? "road " : "sea ") << c.customers
                                      << " seed " << seed << (farkas ? " farkas" : "")
                                      << (withRows ? " subset rows" : "")
                                      << (method == SearchMethod::Basic ? " basic" : " bounded")
                                      << (heuristic ? " heuristic" : " exact")
                                      << (ngSize > 0 ? " ng" : "");
                                const Outcome scan = searchWith(input, 0, duals, how);
                                const Outcome indexed = searchWith(input, 1, duals, how);
                                expectSame(scan, indexed, where.str());
                                // Taking the scan's count is enough, as expectSame has already
                                // compared it with the indexed one. The maximum guards against a
                                // test that passes only because its pools stayed tiny.
                                largest = std::max(largest, scan.statistics.labelsQueued);
                            }
                        }
                    }
                }
            }
        }
    }
    // Searches large enough that the pools hold many labels.
    EXPECT_GT(largest, 10000);
}

}  // namespace
}  // namespace fleet
