// Route pricing against the least-cost schedule of the same sequence, found by
// a time-grid dynamic program that shares nothing with the schedule and
// cost-curve code (support/SpeedOracle.h). The pricing is the one a solution's
// routes are priced with (scheduleBehindCost): the report and fleet-check read
// it, and it replays the search's extension and cost curve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cost/FuelCost.h"
#include "labelling/Extension.h"
#include "labelling/LabellingFixtures.h"
#include "labelling/PricingDuals.h"
#include "labelling/RouteSchedule.h"
#include "network/ArcMatrices.h"
#include "support/SpeedOracle.h"

namespace fleet {
namespace {

using testing::optimiseSpeeds;
using testing::OracleBracket;
using testing::oracleLegFuel;
using testing::oracleModelOf;
using testing::OracleRoute;
using testing::OracleStop;

// Stops are given as {ready, due, service, demand, distance in}: metres and
// seconds on the road, nautical miles and hours at sea.
struct SequenceCase {
    std::string name;
    Fleet fleet;
    std::vector<OracleStop> stops;
    int32_t distanceHome;
};

constexpr double kSeaSpeedLimit = 20.0;
constexpr int32_t kFar = 1000000;  // between customers that do not follow each other

CostModel modelOf(Fleet fleet) {
    return fleet == Fleet::Road ? roadCostModel() : seaCostModel(kSeaSpeedLimit);
}

// Steps of half a second on the road and under two seconds at sea. The grid's
// schedule misses the least cost only to second order where the best start
// lies inside a window, and not at all where a window's end binds: the
// closed forms below find it within 1e-7.
double stepOf(Fleet fleet) { return fleet == Fleet::Road ? 0.5 : 0.0005; }

// Customers 0 .. n-1 that the sequence visits in order.
std::vector<Customer> customersOf(const SequenceCase& c) {
    const int n = static_cast<int>(c.stops.size());
    std::vector<Customer> customers;
    for (int k = 0; k < n; ++k) {
        const OracleStop& s = c.stops[k];
        std::vector<int32_t> row(n, kFar);
        row[k] = 0;
        if (k + 1 < n)
            row[k + 1] = c.stops[k + 1].distanceIn;
        customers.push_back(testing::makeCustomer(
            k, s.readyTime, s.dueTime, s.demand, static_cast<int32_t>(s.serviceTime), row,
            k == 0 ? s.distanceIn : kFar, k + 1 == n ? c.distanceHome : kFar));
    }
    return customers;
}

// The route cost of the label the search makes for the sequence, with no
// duals on every arc.
double searchLabelCost(const std::vector<Customer>& customers, const CostModel& model,
                       const BitMatrix& waits) {
    const int n = static_cast<int>(customers.size());
    const BitMatrix arcs(n, std::vector<bool>(n, true));
    const LabelMaker maker(customers, model, waits, arcs, 1e9);
    const PricingDuals none = PricingDuals::none(n);
    Label label;
    bool made = maker.root(0, none, label);
    for (int k = 1; k < n && made; ++k)
        made = maker.extend(label, k, none, label);
    if (!made)
        return std::nan("");
    maker.price(label, false);
    return label.routeCost;
}

// What the schedule behind the cost costs when every leg is priced exactly.
double exactCostOf(const RouteSchedule& s, const CostModel& model) {
    const testing::OracleModel m = oracleModelOf(model);
    double cost = m.wagePerSecond * s.returnTime;
    for (const ScheduledLeg& leg : s.legs)
        cost += oracleLegFuel(m, leg.distance, leg.speed, leg.load);
    return cost;
}

void expectScheduleKeepsTheModel(const RouteSchedule& s, const SequenceCase& c,
                                 const CostModel& model) {
    const double eps = 1e-6 * std::max(1.0, s.returnTime);
    for (std::size_t k = 0; k < c.stops.size(); ++k) {
        EXPECT_GE(s.stops[k].start, c.stops[k].readyTime - eps) << c.name << " stop " << k;
        EXPECT_LE(s.stops[k].start, c.stops[k].dueTime + eps) << c.name << " stop " << k;
        EXPECT_GE(s.stops[k].waiting, -eps) << c.name << " stop " << k;
        EXPECT_GE(s.legs[k].speed, model.lowerSpeed - 1e-9) << c.name << " leg " << k;
        EXPECT_LE(s.legs[k].speed, model.upperSpeed + 1e-9) << c.name << " leg " << k;
    }
}

const std::vector<SequenceCase>& sequenceTable() {
    static const std::vector<SequenceCase> table = {
        // One customer: the cost-optimal speed, a wait for a late window, a
        // due time that needs a speed between the cost-optimal and the upper.
        {"road wide window", Fleet::Road, {{0, 6000, 600, 500, 30000}}, 30000},
        {"road waits for a late window", Fleet::Road, {{4000, 8000, 600, 500, 20000}}, 20000},
        {"road window opens between the cost-optimal and the lower-speed arrival",
         Fleet::Road,
         {{1700, 6000, 300, 800, 30000}},
         25000},
        {"road due time needs more than the cost-optimal speed",
         Fleet::Road,
         {{0, 1300, 300, 400, 30000}},
         30000},
        {"road due time needs the upper speed", Fleet::Road, {{0, 1200, 300, 400, 30000}}, 30000},
        // Two and three customers.
        {"road second due time sets a common speed",
         Fleet::Road,
         {{0, 6000, 300, 300, 20000}, {0, 2100, 300, 300, 20000}},
         15000},
        {"road first due time pinned, then the cost-optimal speed",
         Fleet::Road,
         {{0, 900, 0, 700, 20000}, {0, 6000, 300, 700, 20000}},
         20000},
        {"road waits at the first, then a tight second window",
         Fleet::Road,
         {{3000, 3500, 600, 200, 20000}, {0, 4700, 300, 900, 25000}},
         10000},
        {"road waits twice",
         Fleet::Road,
         {{2500, 6000, 300, 400, 15000}, {5000, 6000, 300, 400, 10000}, {0, 9000, 300, 400, 20000}},
         30000},
        {"road middle window between two tight ones",
         Fleet::Road,
         {{0, 1000, 200, 1200, 22000}, {1500, 7000, 200, 900, 12000}, {0, 3100, 200, 600, 30000}},
         18000},
        {"road heavy loads on wide windows",
         Fleet::Road,
         {{0, 5000, 900, 1500, 18000}, {0, 6000, 900, 1400, 14000}, {0, 7000, 900, 700, 21000}},
         26000},
        {"road last window opens late after a tight first",
         Fleet::Road,
         {{0, 1000, 300, 500, 24000}, {3000, 6000, 300, 500, 21000}},
         21000},
        // The sea has no wage: the lower speed wherever the windows allow it.
        {"sea wide window", Fleet::Sea, {{0, 30, 2, 5, 100}}, 100},
        {"sea due time needs a faster leg", Fleet::Sea, {{0, 6, 2, 5, 100}}, 100},
        {"sea waits for a late window", Fleet::Sea, {{20, 30, 2, 5, 100}}, 100},
        {"sea second due time sets a common speed",
         Fleet::Sea,
         {{0, 30, 1, 5, 80}, {0, 12, 1, 5, 100}},
         60},
        {"sea first due time pinned, then the lower speed",
         Fleet::Sea,
         {{0, 5, 1, 5, 80}, {0, 30, 1, 5, 100}},
         90},
        {"sea waits at the first, then a tight second window",
         Fleet::Sea,
         {{10, 12, 1, 5, 80}, {0, 17, 1, 5, 100}},
         70},
        {"sea middle window between two tight ones",
         Fleet::Sea,
         {{0, 5, 1, 5, 90}, {9, 20, 1, 5, 40}, {0, 16, 1, 5, 70}},
         50},
    };
    return table;
}

// Closed forms of one-leg routes: the oracle finds the least cost that
// arithmetic gives, inside a narrow bracket.
TEST(SpeedOracle, FindsTheClosedFormOfOneLeg) {
    const CostModel road = roadCostModel();
    const CostModel sea = seaCostModel(kSeaSpeedLimit);
    const double wage = road.driverCostPerSecond;
    const testing::OracleModel r = oracleModelOf(road);
    const testing::OracleModel s = oracleModelOf(sea);
    auto roadHome = [&](int32_t d) {
        return oracleLegFuel(r, d, road.costOptimalSpeed, 0) + wage * d / road.costOptimalSpeed;
    };
    struct Case {
        std::string name;
        Fleet fleet;
        OracleStop stop;
        int32_t home;
        double cost;
    };
    const double vRef = road.costOptimalSpeed;
    const std::vector<Case> cases = {
        {"road, free: the cost-optimal speed",
         Fleet::Road,
         {0, 6000, 600, 500, 30000},
         20000,
         oracleLegFuel(r, 30000, vRef, 500) + wage * (30000 / vRef + 600) + roadHome(20000)},
        {"road, late window: the lower speed, then a wait",
         Fleet::Road,
         {4000, 8000, 600, 500, 20000},
         20000,
         oracleLegFuel(r, 20000, road.lowerSpeed, 500) + wage * (4000 + 600) + roadHome(20000)},
        {"road, due time: the speed that meets it",
         Fleet::Road,
         {0, 1300, 300, 400, 30000},
         30000,
         oracleLegFuel(r, 30000, 30000 / 1300.0, 400) + wage * (1300 + 300) + roadHome(30000)},
        {"sea, free: the lower speed",
         Fleet::Sea,
         {0, 30, 2, 5, 100},
         80,
         oracleLegFuel(s, 180, sea.lowerSpeed, 0)},
        {"sea, due time: the speed that meets it",
         Fleet::Sea,
         {0, 6, 2, 5, 100},
         80,
         oracleLegFuel(s, 100, 100 / 6.0, 0) + oracleLegFuel(s, 80, sea.lowerSpeed, 0)},
    };
    for (const Case& c : cases) {
        const testing::OracleModel& m = c.fleet == Fleet::Road ? r : s;
        const OracleBracket b = optimiseSpeeds({{c.stop}, c.home}, m, stepOf(c.fleet));
        ASSERT_TRUE(b.feasible) << c.name;
        EXPECT_LE(b.lower, c.cost + 1e-9) << c.name;
        EXPECT_NEAR(b.upper, c.cost, 1e-7) << c.name;
    }
}

// Splitting the rows by the Monge property finds what trying every pair of
// times finds, on random routes over coarse grids.
TEST(SpeedOracle, SplitFindsWhatEveryPairFinds) {
    std::mt19937 rng(5);
    auto draw = [&](double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(rng() % 10000) / 10000.0;
    };
    int feasible = 0;
    for (int k = 0; k < 200; ++k) {
        const Fleet fleet = k % 2 == 0 ? Fleet::Road : Fleet::Sea;
        const double unit = fleet == Fleet::Road ? 1000.0 : 1.0;  // 1000 s, or an hour at sea
        const int32_t scale = fleet == Fleet::Road ? 1000 : 10;
        OracleRoute route;
        double clock = 0.0;
        for (int s = 0, stops = 1 + static_cast<int>(rng() % 4); s < stops; ++s) {
            const int32_t d = scale * static_cast<int32_t>(1 + rng() % 20);
            clock += d / (fleet == Fleet::Road ? 20.0 : 15.0);
            const double ready = std::max(0.0, clock + draw(-3.0, 2.0) * unit);
            route.stops.push_back({ready, ready + draw(0.0, 3.0) * unit, 0.2 * unit, 100, d});
        }
        route.distanceHome = scale * static_cast<int32_t>(1 + rng() % 20);
        const testing::OracleModel m = oracleModelOf(modelOf(fleet));
        const double step = 0.02 * unit;
        const OracleBracket split = optimiseSpeeds(route, m, step);
        const OracleBracket every =
            optimiseSpeeds(route, m, step, testing::OracleSearch::EveryCell);
        ASSERT_EQ(split.feasible, every.feasible) << k;
        if (!split.feasible)
            continue;
        ++feasible;
        EXPECT_NEAR(split.upper, every.upper, 1e-9 * split.upper) << k;
        EXPECT_NEAR(split.lower, every.lower, 1e-9 * split.lower) << k;
    }
    EXPECT_GT(feasible, 50);
}

// The program prices each sequence at its least cost, give or take the road's
// truncation of each term: no dearer than the oracle's schedule, and the
// schedule it names keeps the windows and speeds and costs, leg by leg, what
// it says, so it is no cheaper than the least cost either. The search's label
// for the sequence carries the same cost.
TEST(RoutePricing, MatchesTheLeastCostScheduleOnATableOfSequences) {
    for (const SequenceCase& c : sequenceTable()) {
        const CostModel model = modelOf(c.fleet);
        const std::vector<Customer> customers = customersOf(c);
        const int n = static_cast<int>(customers.size());
        std::vector<int> ids(n);
        for (int k = 0; k < n; ++k)
            ids[k] = k;
        const BitMatrix waits = buildLowerSpeedArcs(customers, model.lowerSpeed, n, model.epsilon);
        const RouteSchedule s = scheduleBehindCost(customers, ids, model, waits);
        ASSERT_NE(s.source, CostSource::NotExtendable) << c.name;
        ASSERT_NE(s.source, CostSource::Unpriced) << c.name;
        EXPECT_EQ(searchLabelCost(customers, model, waits), s.routeCost) << c.name;

        const OracleBracket best =
            optimiseSpeeds({c.stops, c.distanceHome}, oracleModelOf(model), stepOf(c.fleet));
        ASSERT_TRUE(best.feasible) << c.name;
        const double allowance = testing::priceTruncation(model, s.legs.size());
        EXPECT_GE(s.routeCost, best.lower - allowance) << c.name;
        EXPECT_LE(s.routeCost, best.upper + allowance) << c.name;

        EXPECT_NEAR(exactCostOf(s, model), s.routeCost, allowance) << c.name;
        expectScheduleKeepsTheModel(s, c, model);
    }
}

}  // namespace
}  // namespace fleet
