// Route pricing against the least-cost schedule of the same sequence, found by
// a time-grid dynamic program that shares nothing with the schedule and
// cost-curve code (support/SpeedOracle.h). The pricing is the one a solution's
// routes are priced with (scheduleBehindCost): the report and fleet-check read
// it, and it replays the search's extension and cost curve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cost/FuelCost.h"
#include "labelling/Extension.h"
#include "labelling/LabellingFixtures.h"
#include "labelling/PricingDuals.h"
#include "labelling/RouteSchedule.h"
#include "network/ArcMatrices.h"
#include "network/DepotClosing.h"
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
        double closing = std::numeric_limits<double>::infinity();
    };
    const double vRef = road.costOptimalSpeed;
    // Out and back at one speed, just in time for the closing.
    const double roadShared = 60000.0 / (3200.0 - 600.0);
    const double seaShared = 200.0 / (14.0 - 2.0);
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
        {"road, the depot closes early: out and back at one speed",
         Fleet::Road,
         {0, 6000, 600, 500, 30000},
         30000,
         oracleLegFuel(r, 30000, roadShared, 500) + oracleLegFuel(r, 30000, roadShared, 0) +
             wage * 3200,
         3200},
        {"road, late window and an early closing: the way back alone faster",
         Fleet::Road,
         {4000, 8000, 600, 500, 20000},
         20000,
         oracleLegFuel(r, 20000, road.lowerSpeed, 500) + oracleLegFuel(r, 20000, 20000 / 850.0, 0) +
             wage * 5450,
         5450},
        {"sea, the depot closes early: out and back at one speed",
         Fleet::Sea,
         {0, 30, 2, 5, 100},
         100,
         oracleLegFuel(s, 200, seaShared, 0),
         14},
    };
    for (const Case& c : cases) {
        testing::OracleModel m = c.fleet == Fleet::Road ? r : s;
        m.latestReturn = c.closing;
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

const SequenceCase& sequenceNamed(const std::string& name) {
    for (const SequenceCase& c : sequenceTable()) {
        if (c.name == name)
            return c;
    }
    ADD_FAILURE() << "no sequence " << name;
    return sequenceTable().front();
}

// What the depot's closing time does to a route.
enum class Closing { Free, Binds, Late };

struct ClosingCase {
    std::string sequence;  // of the table above
    double earlier;        // the closing time, this long before the return without it
    Closing expected;
};

// The route's program price and schedule with the windows the search reads,
// and the route cost of the search's label for it (NaN when it refuses it).
RouteSchedule closedSchedule(const SequenceCase& c, const CostModel& model, double& labelCost) {
    const std::vector<Customer> customers = withinClosingTime(customersOf(c), model);
    const int n = static_cast<int>(customers.size());
    std::vector<int> ids(n);
    for (int k = 0; k < n; ++k)
        ids[k] = k;
    const BitMatrix waits = buildLowerSpeedArcs(customers, model.lowerSpeed, n, model.epsilon);
    labelCost = searchLabelCost(customers, model, waits);
    return scheduleBehindCost(customers, ids, model, waits);
}

// The closing time against the oracle's least-cost schedule, whose way back
// is a decision once the depot closes: a closing time that leaves the route
// as it was, one that makes the end of the route and the way back faster
// together (one stop or several), one that only the way back can meet (the
// last service cannot start earlier or already drives faster than the way
// back needs), and one that no speed meets.
TEST(RoutePricing, MeetsTheDepotsClosingTimeAsTheOracleDoes) {
    const std::vector<ClosingCase> table = {
        {"road wide window", -50.0, Closing::Free},
        {"road wide window", 261.0, Closing::Binds},
        {"road wide window", 600.0, Closing::Late},
        {"road waits for a late window", 100.0, Closing::Binds},
        {"road waits for a late window", 300.0, Closing::Late},
        {"road due time needs more than the cost-optimal speed", 80.0, Closing::Binds},
        {"road second due time sets a common speed", 150.0, Closing::Binds},
        {"road waits twice", 200.0, Closing::Binds},
        {"road middle window between two tight ones", 120.0, Closing::Binds},
        {"road first due time pinned, then the cost-optimal speed", 150.0, Closing::Binds},
        {"road first due time pinned, then the cost-optimal speed", 300.0, Closing::Binds},
        {"road first due time pinned, then the cost-optimal speed", 450.0, Closing::Late},
        {"road waits at the first, then a tight second window", 100.0, Closing::Binds},
        {"road last window opens late after a tight first", 150.0, Closing::Binds},
        {"sea first due time pinned, then the lower speed", 1.0, Closing::Binds},
        {"sea first due time pinned, then the lower speed", 3.0, Closing::Binds},
        {"road heavy loads on wide windows", 400.0, Closing::Binds},
        {"road heavy loads on wide windows", 10000.0, Closing::Late},
        {"sea wide window", -1.0, Closing::Free},
        {"sea wide window", 2.2, Closing::Binds},
        {"sea wide window", 5.5, Closing::Late},
        {"sea waits for a late window", 1.0, Closing::Binds},
        {"sea second due time sets a common speed", 1.5, Closing::Binds},
        {"sea middle window between two tight ones", 1.0, Closing::Binds},
    };
    for (const ClosingCase& k : table) {
        const SequenceCase& c = sequenceNamed(k.sequence);
        const std::string name = c.name + ", closing " + std::to_string(k.earlier) + " earlier";
        const CostModel open = modelOf(c.fleet);
        const OracleRoute route{c.stops, c.distanceHome};
        const OracleBracket free = optimiseSpeeds(route, oracleModelOf(open), stepOf(c.fleet));
        ASSERT_TRUE(free.feasible) << name;
        const double freeReturn = free.serviceStarts.back() + c.stops.back().serviceTime +
                                  c.distanceHome / oracleModelOf(open).homeSpeed;
        CostModel model = open;
        model.closingTime = freeReturn - k.earlier;

        const OracleBracket best = optimiseSpeeds(route, oracleModelOf(model), stepOf(c.fleet));
        double labelCost = 0.0;
        const RouteSchedule s = closedSchedule(c, model, labelCost);
        if (k.expected == Closing::Late) {
            EXPECT_FALSE(best.feasible) << name;
            EXPECT_TRUE(s.source == CostSource::NotExtendable || s.source == CostSource::Unpriced)
                << name;
            // No search label is a route either.
            EXPECT_TRUE(std::isnan(labelCost) || labelCost == 0.0) << name;
            continue;
        }
        EXPECT_EQ(labelCost, s.routeCost) << name;
        ASSERT_TRUE(best.feasible) << name;
        ASSERT_NE(s.source, CostSource::NotExtendable) << name;
        ASSERT_NE(s.source, CostSource::Unpriced) << name;
        EXPECT_EQ(s.source == CostSource::ClosingTime, k.expected == Closing::Binds) << name;
        const double allowance = testing::priceTruncation(model, s.legs.size());
        EXPECT_GE(s.routeCost, best.lower - allowance) << name;
        EXPECT_LE(s.routeCost, best.upper + allowance) << name;
        EXPECT_NEAR(exactCostOf(s, model), s.routeCost, allowance) << name;
        EXPECT_LE(s.returnTime, model.closingTime + 1e-6) << name;
        expectScheduleKeepsTheModel(s, c, model);
        EXPECT_LE(s.legs.back().speed, model.upperSpeed + 1e-9) << name;
        EXPECT_GE(s.legs.back().speed, oracleModelOf(model).homeSpeed - 1e-9) << name;
        if (k.expected == Closing::Binds) {
            // Dearer than without the closing time: it changes the route.
            EXPECT_GT(best.lower, free.upper) << name;
            EXPECT_NEAR(s.returnTime, model.closingTime, 1e-6) << name;
        }
    }
}

}  // namespace
}  // namespace fleet
