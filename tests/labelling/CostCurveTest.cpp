#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cost/CostModel.h"
#include "cost/FuelCost.h"
#include "labelling/CostCurve.h"
#include "labelling/Label.h"

namespace fleet {
namespace {

constexpr double kWage = road::kDriverCostPerSecond;
constexpr double kRef = road::kCostOptimalSpeed;

struct Visit {
    double ready;
    double due;
    double speed;  // on the arc into the stop
    double start;  // service start
    int32_t serviceTime;
    int32_t arcIn;  // length of the arc into the stop
};

// Customers 0, 1, ... and the label that visits them in order with the given
// schedule.
struct LabelledPath {
    std::vector<Customer> customers;
    Label label;
};

LabelledPath makeLabel(const std::vector<Visit>& visits, int32_t toDepot, int anchor,
                       double fuelReducedCost, double dualCost) {
    const int n = static_cast<int>(visits.size());
    LabelledPath p;
    Label& label = p.label;
    label.labelId = 1;
    label.visited.assign(static_cast<std::size_t>(wordsForCustomers(n)), 0);
    for (int k = 0; k < n; ++k) {
        std::vector<int32_t> row(n, 0);
        if (k + 1 < n)
            row[k + 1] = visits[k + 1].arcIn;
        Customer c;
        c.id = k;
        c.readyTime = visits[k].ready;
        c.dueTime = visits[k].due;
        c.serviceTime = visits[k].serviceTime;
        c.distances = DistanceRow(row);
        c.distanceToDepot = k == n - 1 ? toDepot : 0;
        c.distanceFromDepot = k == 0 ? visits[0].arcIn : 0;
        p.customers.push_back(c);
        label.path.push_back({k, visits[k].arcIn, visits[k].speed, visits[k].start});
        setBit(label.visited.data(), k);
    }
    label.anchorIndex = anchor;
    label.fuelReducedCost = fuelReducedCost;
    label.dualCost = dualCost;
    return p;
}

struct Expected {
    double speed;
    double time;
    int32_t distance;
};

void expectBreakpoints(const Label& label, const std::vector<Expected>& expected) {
    ASSERT_EQ(label.curve.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_DOUBLE_EQ(label.curve[k].speed, expected[k].speed) << "breakpoint " << k;
        EXPECT_DOUBLE_EQ(label.curve[k].time, expected[k].time) << "breakpoint " << k;
        EXPECT_EQ(label.curve[k].distance, expected[k].distance) << "breakpoint " << k;
    }
}

std::string buildCapturingOutput(Label& label, const std::vector<Customer>& customers,
                                 const CostModel& model, bool farkas) {
    testing::internal::CaptureStdout();
    buildCostCurve(label, customers, model, farkas);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

double sfc(int32_t d, double v) { return speedFuelCost(d, v, road::kEpsilon); }

// Depot -> 0 -> 1 -> 2, each stop served at its due time. The first arc is
// faster than the stretch after it, so the curve first merges that stretch
// into it, then drives everything from the depot at top speed.
//   arcs 12000 / 8000 / 8000, service 60 each, back to the depot 15000.
std::vector<Visit> threeStops(double readyOfMiddle, double readyOfLast) {
    return {{0, 600, 20, 600, 60, 12000},
            {readyOfMiddle, 1160, 16, 1160, 60, 8000},
            {readyOfLast, 1720, 16, 1720, 60, 8000}};
}

TEST(RoadCostCurve, MergeThenEnlargementToTheLastReadyTime) {
    auto [customers, label] = makeLabel(threeStops(0, 1300), 15000, -1, 40.0, -90.0);
    const Label before = label;
    EXPECT_EQ(buildCapturingOutput(label, customers, roadCostModel(), false), "");

    // 1: stretch 1..2 (16000) at the 20 of the first arc, from stop 0 at its
    //    due time: 600 + 60 + 400 + 60 + 400 = 1520.
    // 2: all 28000 from the depot at 25 would reach stop 2 at 1240, before its
    //    window: slowed to 28000 / (1300 - 120) and snapped onto 1300.
    expectBreakpoints(label, {{16, 1720, 0}, {20, 1520, 16000}, {28000.0 / 1180.0, 1300, 28000}});
    EXPECT_EQ(label.curve[2].time, 1300.0);
    const double c1 = 40.0 + sfc(16000, 20) - sfc(16000, 16);
    EXPECT_EQ(label.curve[0].cost, 40.0);
    EXPECT_EQ(label.curve[1].cost, c1);
    EXPECT_EQ(label.curve[2].cost, c1 + sfc(28000, 28000.0 / 1180.0) - sfc(28000, 20));

    // Set where the speed passes 20.9711 (20 -> 23.73), priced at 20.9711;
    // wage trunc(c x (180 + 28000 / 20.9711 + 15000 / 20.9711)) = 4.95653.
    EXPECT_DOUBLE_EQ(label.routeCost, c1 + sfc(28000, kRef) - sfc(28000, 20) + 90.0 + 4.95653);
    EXPECT_DOUBLE_EQ(label.reducedCost, label.routeCost - 90.0);

    // The schedule itself is left alone.
    EXPECT_EQ(label.anchorIndex, -1);
    for (size_t k = 0; k < label.path.size(); ++k) {
        EXPECT_EQ(label.path[k].speed, before.path[k].speed);
        EXPECT_EQ(label.path[k].serviceStart, before.path[k].serviceStart);
    }
}

TEST(RoadCostCurve, MergeStartsFromTheDueTimeOfTheStopBeforeTheStretch) {
    // Stop 0 is served at 600 but closes at 650: the merged stretch leaves it
    // at 650 + 60, so stop 2 is reached at 1570, not 1520.
    std::vector<Visit> stops = threeStops(0, 1300);
    stops[0].due = 650;
    auto [customers, label] = makeLabel(stops, 15000, -1, 40.0, -90.0);
    buildCostCurve(label, customers, roadCostModel(), false);
    expectBreakpoints(label, {{16, 1720, 0}, {20, 1570, 16000}, {28000.0 / 1180.0, 1300, 28000}});
}

TEST(RoadCostCurve, SpeedsWithinEpsilonCountAsOneStretch) {
    // Stop 1 at 16.000005 and stop 2 at 16 are one stretch: no extra breakpoint.
    std::vector<Visit> stops = threeStops(0, 1300);
    stops[1].speed = 16.000005;
    auto [customers, label] = makeLabel(stops, 15000, -1, 40.0, -90.0);
    buildCostCurve(label, customers, roadCostModel(), false);
    expectBreakpoints(label, {{16, 1720, 0}, {20, 1520, 16000}, {28000.0 / 1180.0, 1300, 28000}});
}

TEST(RoadCostCurve, WindowCheckCountsTheServiceBeforeTheArc) {
    // At 25 the vehicle leaves stop 0 at 480 + 60 and reaches stop 1 at 860,
    // after its window opens at 830: no slowing down anywhere.
    auto [customers, label] = makeLabel(threeStops(830, 1200), 15000, -1, 40.0, -90.0);
    buildCostCurve(label, customers, roadCostModel(), false);
    expectBreakpoints(label, {{16, 1720, 0}, {20, 1520, 16000}, {25, 1240, 28000}});
}

TEST(RoadCostCurve, MiddleCustomerReachedEarlyBecomesTheAnchor) {
    auto [customers, label] = makeLabel(threeStops(900, 1200), 15000, -1, 40.0, -90.0);
    buildCostCurve(label, customers, roadCostModel(), false);

    // 2: at 25 stop 1 is reached at 860 < 900: the stretch depot..1 (20000) is
    //    slowed to 20000 / 840, and stop 2 follows at that speed: 120 + 1176.
    // 3: from stop 1 at its ready time, the last arc at 25: 960 + 320.
    expectBreakpoints(
        label,
        {{16, 1720, 0}, {20, 1520, 16000}, {20000.0 / 840.0, 1296, 28000}, {25, 1280, 8000}});
    const double c1 = 40.0 + sfc(16000, 20) - sfc(16000, 16);
    const double c2 = c1 + sfc(28000, 20000.0 / 840.0) - sfc(28000, 20);
    EXPECT_EQ(label.curve[2].cost, c2);
    EXPECT_EQ(label.curve[3].cost, c2 + sfc(8000, 25) - sfc(8000, 20000.0 / 840.0));
    EXPECT_DOUBLE_EQ(label.routeCost, c1 + sfc(28000, kRef) - sfc(28000, 20) + 90.0 + 4.95653);
}

TEST(RoadCostCurve, FarkasKeepsOneBreakpointAtTheDualCost) {
    auto [customers, label] = makeLabel(threeStops(900, 1200), 15000, -1, 40.0, -90.0);
    buildCostCurve(label, customers, roadCostModel(), true);
    expectBreakpoints(label, {{25, 1280, 0}});
    EXPECT_EQ(label.curve[0].cost, -90.0);
    EXPECT_EQ(label.reducedCost, -90.0);
    const double c1 = 40.0 + sfc(16000, 20) - sfc(16000, 16);
    EXPECT_DOUBLE_EQ(label.routeCost, c1 + sfc(28000, kRef) - sfc(28000, 20) + 90.0 + 4.95653);
}

TEST(RoadCostCurve, LastCustomerAtItsReadyTimeGivesOneBreakpoint) {
    // At the ready time, or later by less than epsilon.
    for (const double late : {0.0, 5e-6}) {
        std::vector<Visit> stops = threeStops(0, 1720);
        stops[2].start += late;
        auto [customers, label] = makeLabel(stops, 15000, 2, 40.0, -90.0);
        buildCostCurve(label, customers, roadCostModel(), false);
        expectBreakpoints(label, {{16, 1720 + late, 0}});
        EXPECT_EQ(label.curve[0].cost, 40.0);
        // Step-one route cost, the wage not truncated.
        EXPECT_EQ(label.routeCost, 130.0 + kWage * (1720.0 + late + 60.0 + 15000.0 / kRef));
        EXPECT_EQ(label.reducedCost, -90.0 + label.routeCost);
    }
}

TEST(RoadCostCurve, FarkasRouteCostFromStepOneHasTheDualCostAsReducedCost) {
    auto [customers, label] = makeLabel(threeStops(0, 1720), 15000, 2, 40.0, -90.0);
    buildCostCurve(label, customers, roadCostModel(), true);
    expectBreakpoints(label, {{16, 1720, 0}});
    EXPECT_EQ(label.curve[0].cost, -90.0);
    EXPECT_EQ(label.routeCost, 130.0 + kWage * (1720.0 + 60.0 + 15000.0 / kRef));
    EXPECT_EQ(label.reducedCost, -90.0);
}

struct OneCustomerCase {
    const char* name;
    Visit stop;
    int32_t toDepot;
    Expected grown;             // the second (last) breakpoint
    bool routeCostFromStepOne;  // else from the speed-up step
    double speedUpWage;         // truncated wage of the speed-up step
    double pricedSpeed;         // speed the speed-up step prices the stretch at
};

// One customer, no anchor: only the arc from the depot, re-timed from time 0.
const OneCustomerCase kOneCustomer[] = {
    // At 22 >= 20.9711 already: step-one cost; grows to the top speed (880 > 800).
    {"fast_arc_grows_to_top_speed",
     {800, 1000, 22, 1000, 0, 22000},
     9000,
     {25, 880, 22000},
     true,
     0,
     0},
    // At 21: 21000 / 25 = 840 < 900, slowed to 21000 / 900; step one wins
    // although the speed-up step reaches the ready time too.
    {"fast_arc_grows_to_ready_time",
     {900, 1000, 21, 1000, 30, 21000},
     9000,
     {21000.0 / 900.0, 900, 21000},
     true,
     0,
     0},
    // At 16: 16000 / 25 = 640 < 900, slowed to 16000 / 900 (below 20.9711):
    // cost set on reaching the ready time, priced at that speed; wage
    // trunc(c x (30 + 900 + 16000 / 20.9711)) = 3.76212.
    {"slow_arc_reaches_ready_time_below_reference",
     {900, 1000, 16, 1000, 30, 16000},
     16000,
     {16000.0 / 900.0, 900, 16000},
     false,
     3.76212,
     16000.0 / 900.0},
};

class RoadOneCustomer : public testing::TestWithParam<OneCustomerCase> {};

TEST_P(RoadOneCustomer, CurveAndRouteCost) {
    const OneCustomerCase& tc = GetParam();
    auto [customers, label] = makeLabel({tc.stop}, tc.toDepot, -1, 25.0, -60.0);
    buildCostCurve(label, customers, roadCostModel(), false);
    const int32_t d = tc.stop.arcIn;
    expectBreakpoints(label, {{tc.stop.speed, tc.stop.start, 0}, tc.grown});
    EXPECT_EQ(label.curve[1].cost, 25.0 + sfc(d, tc.grown.speed) - sfc(d, tc.stop.speed));
    if (tc.routeCostFromStepOne) {
        EXPECT_EQ(label.routeCost,
                  85.0 + kWage * (tc.stop.start + tc.stop.serviceTime + tc.toDepot / kRef));
    } else {
        EXPECT_DOUBLE_EQ(label.routeCost, 25.0 + sfc(d, tc.pricedSpeed) - sfc(d, tc.stop.speed) +
                                              60.0 + tc.speedUpWage);
    }
    EXPECT_DOUBLE_EQ(label.reducedCost, label.routeCost - 60.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadOneCustomer, testing::ValuesIn(kOneCustomer),
                         [](const testing::TestParamInfo<OneCustomerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RoadCostCurve, RouteCostPricedAtReferenceWhenPassingIt) {
    // 20000 at 16 from the depot, ready 0: straight to 25 (800), passing 20.9711.
    auto [customers, label] = makeLabel({{0, 1250, 16, 1250, 45, 20000}}, 7000, -1, 25.0, -60.0);
    buildCostCurve(label, customers, roadCostModel(), false);
    expectBreakpoints(label, {{16, 1250, 0}, {25, 800, 20000}});
    // trunc(c x (45 + 20000 / 20.9711 + 7000 / 20.9711)) = 2.96108
    EXPECT_DOUBLE_EQ(label.routeCost, 25.0 + sfc(20000, kRef) - sfc(20000, 16) + 60.0 + 2.96108);
}

TEST(RoadCostCurve, ZeroStretchOfOneCustomerUsesTheDepotArc) {
    // A customer at the depot: the stretch is empty; the fallback is the arc
    // from the depot (0 here) and the run says so.
    auto [customers, label] =
        makeLabel({{0, 200, road::kLowerSpeed, 100, 10, 0}}, 0, -1, 25.0, -60.0);
    EXPECT_EQ(buildCapturingOutput(label, customers, roadCostModel(), false),
              "Speed enlargement case workload zero is used\n");
    expectBreakpoints(label, {{road::kLowerSpeed, 100, 0}, {25, 0, 0}});
    EXPECT_EQ(label.curve[1].cost, 25.0);
    // trunc(c x 10) = 0.02222
    EXPECT_DOUBLE_EQ(label.routeCost, 85.0 + 0.02222);
}

struct SnapCase {
    const char* name;
    bool road;
    double earlyBy;  // the last window opens this long before the top-speed arrival
    bool snapped;
};

// Two arcs of 10000 reach the last stop at 800 at top speed 25.
const SnapCase kSnaps[] = {
    {"road_within_epsilon", true, 5e-6, true},
    {"sea_outside_its_epsilon", false, 5e-6, false},
    {"sea_within_epsilon", false, 5e-7, true},
};

class SnapToReadyTime : public testing::TestWithParam<SnapCase> {};

TEST_P(SnapToReadyTime, ArrivalWithinEpsilonOfTheLastReadyTime) {
    const SnapCase& tc = GetParam();
    const double ready = 800.0 - tc.earlyBy;
    auto [customers, label] = makeLabel(
        {{0, 500, 20, 500, 0, 10000}, {ready, 1000, 20, 1000, 0, 10000}}, 5000, -1, 25.0, -60.0);
    buildCostCurve(label, customers, tc.road ? roadCostModel() : seaCostModel(25.0), false);
    ASSERT_EQ(label.curve.size(), 2u);
    EXPECT_EQ(label.curve[1].speed, 25.0);
    EXPECT_EQ(label.curve[1].time, tc.snapped ? ready : 800.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapToReadyTime, testing::ValuesIn(kSnaps),
                         [](const testing::TestParamInfo<SnapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CostCurve, AnchorOnTheLastCustomerLeavesOnlyTheLastArc) {
    // The anchor sits on the last stop although service there starts after
    // its ready time: nothing after the anchor to scan, so the enlargement
    // takes the last arc (8000) and starts at the anchor's ready time.
    auto [customers, label] = makeLabel(
        {{0, 600, 20, 600, 60, 12000}, {900, 1200, 16, 1160, 60, 8000}}, 15000, 1, 40, -90);
    EXPECT_EQ(buildCapturingOutput(label, customers, roadCostModel(), false),
              "Speed enlargement case workload zero is used\n");
    expectBreakpoints(label, {{16, 1160, 0}, {25, 900, 8000}});
    EXPECT_EQ(label.curve[1].cost, 40.0 + sfc(8000, 25) - sfc(8000, 16));
}

// Two customers at one place; the first is the anchor, the second waits for
// nothing: the stretch after the anchor has length 0.
std::vector<Visit> colocatedPair(double lowerSpeed) {
    return {{10, 20, 16, 10, 1, 140}, {5, 30, lowerSpeed, 11, 1, 0}};
}

TEST(CostCurve, ZeroStretchFallsBackToTheLastArcOnTheRoadWithAMessage) {
    auto [customers, label] = makeLabel(colocatedPair(road::kLowerSpeed), 100, 0, 25.0, -60.0);
    EXPECT_EQ(buildCapturingOutput(label, customers, roadCostModel(), false),
              "Speed enlargement case workload zero is used\n");
    expectBreakpoints(label, {{road::kLowerSpeed, 11, 0}, {25, 11, 0}});
}

TEST(CostCurve, ZeroStretchFallsBackSilentlyAtSea) {
    auto [customers, label] = makeLabel(colocatedPair(sea::kLowerSpeed), 100, 0, 25.0, -60.0);
    EXPECT_EQ(buildCapturingOutput(label, customers, seaCostModel(20.0), false), "");
    expectBreakpoints(label, {{sea::kLowerSpeed, 11, 0}, {20, 11, 0}});
}

TEST(CostCurve, OrderingBreachIsReportedOncePerPairAndKept) {
    // The first arc (16) is slower than the last (20): merging it makes the
    // curve later and slower, which the check reports and leaves in place.
    const std::vector<Visit> stops = {{0, 500, 16, 500, 0, 8000}, {0, 1000, 20, 1000, 0, 10000}};
    for (const CostModel& model : {roadCostModel(), seaCostModel(25.0)}) {
        auto [customers, label] = makeLabel(stops, 5000, -1, 25.0, -60.0);
        EXPECT_EQ(buildCapturingOutput(label, customers, model, false), "error in cost function");
        expectBreakpoints(label, {{20, 1000, 0}, {16, 1125, 10000}, {25, 720, 18000}});
    }
}

TEST(SeaCostCurve, SameScheduleAsTheRoadCostsUnrounded) {
    // The curve machinery is shared: the road's three-stop path gives the
    // same breakpoints at sea, with fuel by G(v) x d and no rounding.
    auto [customers, label] = makeLabel(threeStops(900, 1200), 15000, -1, 40.0, -90.0);
    label.routeCost = 77.5;
    label.reducedCost = -12.5;
    buildCostCurve(label, customers, seaCostModel(25.0), false);
    expectBreakpoints(
        label,
        {{16, 1720, 0}, {20, 1520, 16000}, {20000.0 / 840.0, 1296, 28000}, {25, 1280, 8000}});
    for (size_t k = 1; k < label.curve.size(); ++k) {
        const int32_t d = label.curve[k].distance;
        EXPECT_EQ(label.curve[k].cost, label.curve[k - 1].cost +
                                           shipFuelCost(d, label.curve[k].speed) -
                                           shipFuelCost(d, label.curve[k - 1].speed));
    }
    // G(20) - G(16) = 0.2948 - 0.1824 per unit over 16000 units.
    EXPECT_NEAR(label.curve[1].cost - label.curve[0].cost, 1798.4, 1e-9);
    EXPECT_EQ(label.routeCost, 77.5);
    EXPECT_EQ(label.reducedCost, -12.5);
}

TEST(SeaCostCurve, EnlargementSlowsToTheLastReadyTime) {
    // Arcs 140 and 70 at 14; at 20 the ship would reach the last port at 11.5,
    // before it opens at 12: slowed to 210 / 11 and snapped onto 12.
    auto [customers, label] =
        makeLabel({{0, 10, 14, 10, 1, 140}, {12, 16, 14, 16, 1, 70}}, 100, -1, 30.0, -5.0);
    label.routeCost = 35.0;
    label.reducedCost = 30.0;
    buildCostCurve(label, customers, seaCostModel(20.0), false);
    expectBreakpoints(label, {{14, 16, 0}, {210.0 / 11.0, 12, 210}});
    EXPECT_EQ(label.curve[1].time, 12.0);
    EXPECT_EQ(label.curve[1].cost, 30.0 + shipFuelCost(210, 210.0 / 11.0) - shipFuelCost(210, 14));
    EXPECT_EQ(label.routeCost, 35.0);
    EXPECT_EQ(label.reducedCost, 30.0);
}

TEST(SeaCostCurve, FarkasKeepsOneBreakpointAndTheRouteCost) {
    auto [customers, label] =
        makeLabel({{0, 10, 14, 10, 1, 140}, {12, 16, 14, 16, 1, 70}}, 100, -1, 30.0, -5.0);
    label.routeCost = 35.0;
    label.reducedCost = -5.0;
    buildCostCurve(label, customers, seaCostModel(20.0), true);
    expectBreakpoints(label, {{210.0 / 11.0, 12, 0}});
    EXPECT_EQ(label.curve[0].cost, -5.0);
    EXPECT_EQ(label.routeCost, 35.0);
    EXPECT_EQ(label.reducedCost, -5.0);
}

TEST(SeaCostCurve, SpeedingUpFromTheLowestSpeedAddsCost) {
    auto [customers, label] = makeLabel({{0, 20, sea::kLowerSpeed, 20, 0, 200}}, 100, -1, 0.0, 0.0);
    buildCostCurve(label, customers, seaCostModel(18.0), false);
    ASSERT_EQ(label.curve.size(), 2u);
    EXPECT_GT(label.curve[1].cost, label.curve[0].cost);
}

}  // namespace
}  // namespace fleet
