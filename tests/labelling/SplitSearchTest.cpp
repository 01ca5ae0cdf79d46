// The search split by first customer over several threads: the same list
// whatever the threads' timing, the single search's best route, and the
// routes handed in kept as a single search keeps them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labelling/LabellingFixtures.h"
#include "labelling/SearchFixtures.h"
#include "labelling/SplitSearch.h"

namespace fleet {
namespace {

using testing::dualsOf;
using testing::pathIds;
using testing::readGenerated;
using testing::searchInputFor;

// One run's outcome as plain values, so that runs can be compared with exact equality after their
// route lists are gone.
struct Listed {
    std::vector<std::vector<int32_t>> paths;
    std::vector<double> costs;
    bool complete = false;
    int64_t labels = 0;
};

Listed listed(const RouteList& routes, bool complete, const SearchStatistics& statistics) {
    Listed out;
    for (const Label& r : routes) {
        out.paths.push_back(pathIds(r));
        out.costs.push_back(r.reducedCost);
    }
    out.complete = complete;
    out.labels = statistics.labelsCreated;
    return out;
}

struct Case {
    const char* name;
    Fleet fleet;
    uint32_t seed;
    int customers;
    // A negative value lowers a route's reduced cost at each customer served: at -250, three
    // customers take 750 off the route cost.
    double pi;  // every customer's
    bool heuristic;
};

class SplitSearchCase : public ::testing::TestWithParam<Case> {};

TEST_P(SplitSearchCase, SameListOnEveryRunAndTheSingleSearchesBestRoute) {
    const Case& c = GetParam();
    GeneratorOptions o =
        c.fleet == Fleet::Road ? GeneratorOptions{} : maritimeOptions(c.seed, c.customers);
    // The road options start from defaults, so the case's seed and size are set here; the sea
    // options were already given both.
    o.seed = c.seed;
    o.customers = c.customers;
    const SearchInput input = searchInputFor(readGenerated(generateInstance(o), c.fleet), c.fleet);
    const int n = input.numCustomers;
    const std::vector<double> pi(n, c.pi);
    const PricingDuals duals = dualsOf(pi, 0.0);
    const ArcDecisions none;
    // The graph is built from the same pi and zero fleet dual as the duals above, so change them
    // together.
    BitMatrix graph = buildPricingGraph(input.feasibleArcs, pi, 0.0, n, none, input.model);
    SearchCall how = testing::searchHow(true, c.heuristic);
    // The call holds pointers to these locals, which must outlive every run below. The single and
    // split searches share it, so both price the same problem.
    how.graph = &graph;
    how.decisions = &none;
    how.duals = &duals;

    LabelSearch single(input);
    RouteList alone;
    ASSERT_TRUE(single.run(how, alone));
    ASSERT_FALSE(alone.empty());
    // Runs are compared only within one number of parts; the lists for 2 and 4 parts are never
    // held against each other.
    for (const int parts : {2, 4}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        SplitSearch split(input, parts);
        std::vector<Listed> runs;
        // One SplitSearch object serves all three runs, so state left over from an earlier run
        // would show up as well as thread timing.
        for (int k = 0; k < 3; ++k) {
            RouteList routes;
            SearchStatistics statistics;
            const bool complete = split.run(how, routes, &statistics);
            runs.push_back(listed(routes, complete, statistics));
        }
        for (const Listed& again : {runs[1], runs[2]}) {
            EXPECT_EQ(again.paths, runs[0].paths);
            EXPECT_EQ(again.costs, runs[0].costs);
            EXPECT_EQ(again.labels, runs[0].labels);
        }
        EXPECT_TRUE(runs[0].complete);
        // Stops the test before front() is called on an empty list.
        ASSERT_FALSE(runs[0].costs.empty());
        EXPECT_LE(static_cast<int>(runs[0].costs.size()), input.maxRoutesPerCall);
        for (std::size_t k = 1; k < runs[0].costs.size(); ++k)
            EXPECT_LE(runs[0].costs[k - 1], runs[0].costs[k]);
        // A heuristic search need not find the least reduced cost, so only exact cases are held to
        // the single search's best.
        if (!c.heuristic) {
            EXPECT_EQ(runs[0].costs.front(), alone.front().reducedCost);
        }

        if (c.heuristic)
            continue;
        // A route handed in stays in front of its equals, and counts in the list.
        RouteList withGiven = {alone.front()};
        ASSERT_TRUE(split.run(how, withGiven));
        EXPECT_EQ(pathIds(withGiven.front()), pathIds(alone.front()));
        // The list started with one route yet ends no longer than from empty: if a run lists 5
        // paths, this one has 5 with the given route among them.
        EXPECT_EQ(withGiven.size(), runs[0].paths.size());
    }
}

const Case kCases[] = {
    {"Road11", Fleet::Road, 3, 11, -250.0, false},
    {"Road14Heuristic", Fleet::Road, 4, 14, -250.0, true},
    {"Sea12", Fleet::Sea, 5, 12, -900.0, false},
};

// The case names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Instances, SplitSearchCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fleet
