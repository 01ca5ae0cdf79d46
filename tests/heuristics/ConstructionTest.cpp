#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "heuristics/Construction.h"
#include "labelling/CostCurve.h"
#include "labelling/Extension.h"
#include "labelling/LabellingFixtures.h"
#include "labelling/SearchFixtures.h"
#include "support/GeneratedCase.h"

namespace fleet {
namespace {

using testing::pathIds;
using testing::readGenerated;
using testing::searchInputFor;

// The route through `ids` as the labelling search prices a label: a fresh
// label per step copied from its parent, extended with zero duals on the full
// feasible-arc graph, the cost curve after every extension.
Route repricedBySearchSteps(const SearchInput& in, const std::vector<int32_t>& ids) {
    const LabelMaker maker(in.customers, in.model, in.lowerSpeedArcs, in.feasibleArcs,
                           static_cast<double>(in.vehicleCapacity));
    const PricingDuals zero = PricingDuals::none(in.numCustomers);
    Label label;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        Label child;
        const bool extended =
            k == 0 ? maker.root(ids[k], zero, child) : maker.extend(label, ids[k], zero, child);
        EXPECT_TRUE(extended) << "step " << k;
        maker.price(child, false);
        label = std::move(child);
    }
    return label;
}

struct ConstructionCase {
    const char* name;
    Fleet fleet;
    uint32_t seed;
    int customers;
    int vehicles;      // 0: total demand over capacity, rounded up
    int capacity;      // 0: the generator's default
    int minWidth = 0;  // time-window widths; 0: the generator's
    int maxWidth = 0;
};

// Roomy and tight fleets in both programs; the tight road case fills its
// nine trucks to 98 per cent, where insertion alone leaves customers over.
// The narrow one fills six trucks to 99.8 per cent (29 kg to spare in all)
// under windows of 2000 to 5000 s: regret insertion leaves customers over
// from every seed set, and exchanges that only place them one by one never
// fit them in; only a search that reshuffles whole routes does.
const ConstructionCase kCases[] = {
    {"RoadRoomy", Fleet::Road, 3, 30, 4, 0},
    {"RoadTight", Fleet::Road, 1, 30, 0, 1500},
    {"RoadFullUnderNarrowWindows", Fleet::Road, 2, 30, 6, 2385, 2000, 5000},
    {"SeaRoomy", Fleet::Sea, 5, 30, 6, 0},
    {"SeaOneShipPerFewPorts", Fleet::Sea, 2, 20, 8, 0},
};

class Construction : public ::testing::TestWithParam<ConstructionCase> {};

// A solution of exactly `vehicles` routes that visit every customer once,
// each within its windows and the capacity and priced as the search prices it.
void expectSolution(const SearchInput& in, int vehicles, const std::vector<Route>& routes) {
    ASSERT_EQ(static_cast<int>(routes.size()), vehicles);
    std::vector<int> visits(in.numCustomers, 0);
    double total = 0.0;
    for (const Route& route : routes) {
        ASSERT_FALSE(route.path.empty());
        EXPECT_NE(route.routeCost, 0.0);
        int load = 0;
        for (const Stop& stop : route.path) {
            ++visits[stop.customer];
            const Customer& customer = in.customers[stop.customer];
            load += customer.demand;
            EXPECT_GE(stop.serviceStart, customer.readyTime - in.model.epsilon);
            EXPECT_LE(stop.serviceStart, customer.dueTime + in.model.epsilon);
        }
        EXPECT_EQ(route.load, load);
        EXPECT_LE(load, in.vehicleCapacity);
        // The same sequence priced step by step as a search label: the same
        // schedule, the same cost, to the last bit.
        const Route again = repricedBySearchSteps(in, pathIds(route));
        EXPECT_EQ(again.routeCost, route.routeCost);
        EXPECT_EQ(again.fuelReducedCost, route.fuelReducedCost);
        ASSERT_EQ(again.path.size(), route.path.size());
        for (std::size_t k = 0; k < route.path.size(); ++k) {
            EXPECT_EQ(again.path[k].serviceStart, route.path[k].serviceStart);
            EXPECT_EQ(again.path[k].speed, route.path[k].speed);
        }
        Route priced;
        const std::vector<int32_t> ids = pathIds(route);
        ASSERT_TRUE(priceRouteSequence(in, std::vector<int>(ids.begin(), ids.end()), priced));
        EXPECT_EQ(priced.routeCost, route.routeCost);
        total += route.routeCost;
    }
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](int v) { return v == 1; }));
    EXPECT_DOUBLE_EQ(solutionCost(routes), total);
}

// With and without the ruin-and-recreate steps; the steps never end dearer
// than the construction they start from, and a seed gives the same solution.
TEST_P(Construction, BuildsExactlyTheFleetWithRoutesPricedAsTheSearchPricesThem) {
    const ConstructionCase& c = GetParam();
    const InstanceData data =
        readGenerated(generateInstance(testing::generatedCaseOptions(
                          c.fleet, c.seed, c.customers, c.capacity, c.minWidth, c.maxWidth)),
                      c.fleet);
    SearchInput in = searchInputFor(data, c.fleet);
    int vehicles = c.vehicles;
    if (vehicles == 0) {
        int demand = 0;
        for (const Customer& customer : in.customers)
            demand += customer.demand;
        vehicles = (demand + in.vehicleCapacity - 1) / in.vehicleCapacity;
    }

    in.tuning.construction.refinements = 0;
    const std::vector<Route> plain = constructRoutes(in, vehicles, Deadline{});
    expectSolution(in, vehicles, plain);
    in.tuning.construction.refinements = 40;
    const std::vector<Route> refined = constructRoutes(in, vehicles, Deadline{});
    expectSolution(in, vehicles, refined);
    EXPECT_LE(solutionCost(refined), solutionCost(plain) + in.model.epsilon);
    EXPECT_EQ(solutionCost(constructRoutes(in, vehicles, Deadline{})), solutionCost(refined));
}

INSTANTIATE_TEST_SUITE_P(Generated, Construction, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConstructionLimits, NoSolutionWhenNoneCanExistOrTimeIsUp) {
    GeneratorOptions options;
    options.seed = 4;
    options.customers = 6;
    const InstanceData data = readGenerated(generateInstance(options), Fleet::Road);
    const SearchInput in = searchInputFor(data, Fleet::Road);
    ASSERT_FALSE(constructRoutes(in, 2, Deadline{}).empty());

    EXPECT_TRUE(constructRoutes(in, 7, Deadline{}).empty());  // more routes than customers
    EXPECT_TRUE(constructRoutes(in, 0, Deadline{}).empty());
    EXPECT_TRUE(constructRoutes(in, 2, Deadline{clockMilliseconds(), -1.0}).empty());

    SearchInput heavy = in;
    heavy.customers[3].demand = heavy.vehicleCapacity + 1;  // no truck can carry it
    EXPECT_TRUE(constructRoutes(heavy, 2, Deadline{}).empty());

    // A stop request is a deadline that has passed.
    requestStop();
    EXPECT_TRUE(constructRoutes(in, 2, Deadline{}).empty());
    clearStopRequest();
}

TEST(ConstructionLimits, SequencesTheExtensionRejectsAreNotRoutes) {
    GeneratorOptions options;
    options.seed = 4;
    options.customers = 6;
    const InstanceData data = readGenerated(generateInstance(options), Fleet::Road);
    SearchInput in = searchInputFor(data, Fleet::Road);
    Route route;
    EXPECT_FALSE(priceRouteSequence(in, {}, route));
    EXPECT_FALSE(priceRouteSequence(in, {0, 0}, route));  // a customer twice
    EXPECT_FALSE(priceRouteSequence(in, {0, 9}, route));  // no such customer
    in.vehicleCapacity = in.customers[0].demand + in.customers[1].demand - 1;
    EXPECT_FALSE(priceRouteSequence(in, {0, 1}, route));  // over capacity
    EXPECT_TRUE(priceRouteSequence(in, {0}, route));
    EXPECT_NE(route.routeCost, 0.0);
}

}  // namespace
}  // namespace fleet
