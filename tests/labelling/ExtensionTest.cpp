#include "labelling/Extension.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cost/FuelCost.h"
#include "labelling/LabellingFixtures.h"

namespace fleet {
namespace {

using testing::fullMatrix;
using testing::handModel;
using testing::makeCustomer;

// The customers in order, each stop not yet scheduled.
std::vector<Stop> stopsOf(const std::vector<Customer>& customers) {
    std::vector<Stop> stops;
    for (const Customer& c : customers)
        stops.push_back(stopAt(customers, stops.empty() ? -1 : stops.back().customer, c.id));
    return stops;
}

// Schedules below are checked by hand with lower speed 10 and upper speed 30.
class Extension : public ::testing::Test {
  protected:
    // The route that serves `c` first, and a label extended to `c` in place.
    bool root(Label& label, int c, double capacity = 1e9) {
        return LabelMaker(customers, model, waits, graph, capacity).root(c, duals, label);
    }
    bool extend(Label& label, int c, double capacity = 1e9) {
        return LabelMaker(customers, model, waits, graph, capacity).extend(label, c, duals, label);
    }
    std::vector<double> speeds(const Label& label) {
        std::vector<double> v;
        for (const Stop& stop : label.path)
            v.push_back(stop.speed);
        return v;
    }

    CostModel model = handModel();
    std::vector<Customer> customers;
    PricingDuals duals = PricingDuals::none(4);
    BitMatrix waits = fullMatrix(4, false);
    BitMatrix graph = fullMatrix(4, true);
    Label label;
};

TEST_F(Extension, CapacityMetExactlyIsAcceptedOneMoreIsNot) {
    // 40 on board from the first customer, 60 more at the second.
    customers = {makeCustomer(0, 0.0, 1000.0, 40, 0, {0, 0}, 100, 100),
                 makeCustomer(1, 0.0, 1000.0, 60, 0, {0, 0}, 100, 100)};
    ASSERT_TRUE(root(label, 0));
    ASSERT_EQ(label.load, 40);
    Label over = label;
    ASSERT_TRUE(extend(label, 1, 100.0));
    EXPECT_EQ(label.load, 100);
    EXPECT_FALSE(extend(over, 1, 99.0));
    EXPECT_EQ(over.path.size(), 1u);
}

TEST_F(Extension, FirstCustomer) {
    struct Case {
        const char* name;
        bool waitingArc;
        int32_t fromDepot;
        double ready, due;
        double start, speed;
        int anchor;
    } cases[] = {
        // Waits in any case: served at its ready time, lower speed, anchor.
        {"waiting arc", true, 500, 300.0, 400.0, 300.0, 10.0, 0},
        // Reached at the lower speed inside its window.
        {"inside at lower speed", false, 1000, 50.0, 200.0, 100.0, 10.0, -1},
        // Too far for the lower speed: reached at its due time.
        {"needs more than lower", false, 3000, 50.0, 200.0, 200.0, 15.0, -1},
    };
    for (const Case& c : cases) {
        Label l;
        waits[0][0] = c.waitingArc;
        customers = {makeCustomer(0, c.ready, c.due, 1, 0, {0}, c.fromDepot, 0)};
        ASSERT_TRUE(root(l, 0)) << c.name;
        ASSERT_EQ(l.path.size(), 1u);
        EXPECT_EQ(l.path[0].serviceStart, c.start) << c.name;
        EXPECT_EQ(l.path[0].speed, c.speed) << c.name;
        EXPECT_EQ(l.anchorIndex, c.anchor) << c.name;
    }
}

// A first leg faster than the top speed is no schedule: the customer cannot be
// reached inside its window from the depot, so no route starts there.
TEST_F(Extension, FirstCustomerBeyondTheTopSpeedStartsNoRoute) {
    struct Case {
        const char* name;
        int32_t fromDepot;
        double ready, due;
        bool reached;
    } cases[] = {
        {"exactly at the top speed", 3000, 0.0, 100.0, true},
        {"within the tolerance of it", 3000, 0.0, 100.0 - 1e-8, true},
        {"just beyond it", 3000, 0.0, 99.0, false},
        {"far beyond it", 40000, 0.0, 100.0, false},
        {"window closed at the start", 3000, 0.0, 0.0, false},
        {"late window beyond it", 3000, 50.0, 60.0, false},
    };
    for (const Case& c : cases) {
        Label l;
        customers = {makeCustomer(0, c.ready, c.due, 1, 0, {0}, c.fromDepot, 0)};
        EXPECT_EQ(root(l, 0), c.reached) << c.name;
        if (c.reached) {
            ASSERT_EQ(l.path.size(), 1u) << c.name;
            EXPECT_EQ(l.path[0].speed, 30.0) << c.name;
            EXPECT_EQ(l.path[0].serviceStart, c.due) << c.name;
        } else {
            EXPECT_TRUE(l.path.empty()) << c.name;
        }
    }
}

TEST_F(Extension, LaterCustomerOnADirectOrWaitingArc) {
    // a is served at 100 after 1000 at 10 and leaves at 110.
    const Customer a = makeCustomer(0, 0.0, 1000.0, 1, 10, {0, 500, 500}, 1000, 0);
    struct Case {
        const char* name;
        bool waitingArc;
        double ready;
        double start;
        int anchor;
    } cases[] = {
        // Due time 200 needs only 5.6: driven at the lower speed, early.
        {"slower than lower", false, 0.0, 160.0, -1},
        // The same, but the window opens at 180: waits there.
        {"slower than lower then waits", false, 180.0, 180.0, 1},
        {"waiting arc", true, 170.0, 170.0, 1},
    };
    for (const Case& c : cases) {
        Label l;
        customers = {a, makeCustomer(1, c.ready, 200.0, 1, 0, {500, 0, 0}, 0, 0)};
        ASSERT_TRUE(root(l, 0));
        waits[0][1] = c.waitingArc;
        ASSERT_TRUE(extend(l, 1)) << c.name;
        EXPECT_EQ(l.path[1].serviceStart, c.start) << c.name;
        EXPECT_EQ(l.path[1].speed, 10.0) << c.name;
        EXPECT_EQ(l.anchorIndex, c.anchor) << c.name;
    }
}

TEST_F(Extension, DirectArcReachesTheDueTimeExactly) {
    // a: 3000 from the depot by 200, so at 15, leaving at 210. 1200 more by
    // 310 needs 12, which a's 15 allows.
    customers = {makeCustomer(0, 50.0, 200.0, 1, 10, {0, 1200}, 3000, 0),
                 makeCustomer(1, 0.0, 310.0, 1, 0, {1200, 0}, 0, 0)};
    ASSERT_TRUE(root(label, 0));
    ASSERT_TRUE(extend(label, 1));
    EXPECT_EQ(label.path[1].serviceStart, 310.0);
    EXPECT_EQ(label.path[1].speed, 12.0);
    EXPECT_EQ(label.path[0].serviceStart, 200.0);  // untouched
}

TEST_F(Extension, ArcMissingFromTheGraphFails) {
    customers = {makeCustomer(0, 0.0, 1000.0, 1, 0, {0, 10}, 100, 0),
                 makeCustomer(1, 0.0, 1000.0, 1, 0, {10, 0}, 100, 0)};
    ASSERT_TRUE(root(label, 0));
    graph[0][1] = false;
    EXPECT_FALSE(extend(label, 1));
}

TEST_F(Extension, RetimingSharesOneSpeedOverTheFreeStretch) {
    // a at 100 (speed 10); c 1000 further by 150 needs 20: the stretch from the
    // depot is re-timed at 2000 / 150.
    customers = {makeCustomer(0, 0.0, 100.0, 1, 0, {0, 1000}, 1000, 0),
                 makeCustomer(1, 0.0, 150.0, 1, 0, {1000, 0}, 0, 0)};
    ASSERT_TRUE(root(label, 0));
    ASSERT_TRUE(extend(label, 1));
    const double v = 2000.0 / 150.0;
    EXPECT_EQ(speeds(label), (std::vector<double>{v, v}));
    EXPECT_NEAR(label.path[0].serviceStart, 75.0, 1e-9);
    EXPECT_EQ(label.path[1].serviceStart, 150.0);
    EXPECT_EQ(label.anchorIndex, -1);
}

TEST_F(Extension, RetimingPinsAMiddleCustomerAtItsDueTime) {
    // a at its due time 100 (speed 20), b at 150 at the lower speed; c 500
    // after b by 180. One speed for all (3000 / 180) makes a late by 20: a is
    // pinned at 100, the rest shares 1000 / 80.
    customers = {makeCustomer(0, 0.0, 100.0, 1, 0, {0, 500, 0}, 2000, 0),
                 makeCustomer(1, 0.0, 1000.0, 1, 0, {0, 0, 500}, 0, 0),
                 makeCustomer(2, 0.0, 180.0, 1, 0, {0, 0, 0}, 0, 0)};
    ASSERT_TRUE(root(label, 0));
    ASSERT_TRUE(extend(label, 1));
    ASSERT_EQ(label.path[1].serviceStart, 150.0);
    ASSERT_TRUE(extend(label, 2));
    EXPECT_EQ(speeds(label), (std::vector<double>{20.0, 12.5, 12.5}));
    EXPECT_EQ(label.path[0].serviceStart, 100.0);
    EXPECT_EQ(label.path[1].serviceStart, 140.0);
    EXPECT_EQ(label.path[2].serviceStart, 180.0);
    EXPECT_EQ(label.anchorIndex, -1);
}

TEST_F(Extension, RetimingPinsAMiddleCustomerAtItsReadyTimeAndMovesTheAnchor) {
    // As in the plain case, but a opens at 90: one speed reaches it at 75, so
    // it is pinned at 90 and becomes the anchor; each half gets its own speed.
    customers = {makeCustomer(0, 90.0, 100.0, 1, 0, {0, 1000}, 1000, 0),
                 makeCustomer(1, 0.0, 150.0, 1, 0, {1000, 0}, 0, 0)};
    ASSERT_TRUE(root(label, 0));
    ASSERT_EQ(label.anchorIndex, -1);
    ASSERT_TRUE(extend(label, 1));
    EXPECT_EQ(speeds(label), (std::vector<double>{1000.0 / 90.0, 1000.0 / 60.0}));
    EXPECT_EQ(label.path[0].serviceStart, 90.0);
    EXPECT_EQ(label.path[1].serviceStart, 150.0);
    EXPECT_EQ(label.anchorIndex, 0);
}

TEST_F(Extension, RetimingFailsAboveTheUpperSpeedOrWithoutTime) {
    // a at 100, leaving at 150; c is 1000 further. 2000 m in 110 - 50 s needs
    // 33 > 30; by 50 there is no time left, by 40 less than none.
    for (double due : {110.0, 50.0, 40.0}) {
        Label l;
        customers = {makeCustomer(0, 0.0, 100.0, 1, 50, {0, 1000}, 1000, 0),
                     makeCustomer(1, 0.0, due, 1, 0, {1000, 0}, 0, 0)};
        ASSERT_TRUE(root(l, 0));
        EXPECT_FALSE(extend(l, 1)) << due;
    }
}

TEST_F(Extension, RetimeSegmentFromAnAnchor) {
    // Anchor a served at 100 and leaving at 120; b and c follow 400 and 600
    // away; service at c must start at 200: 1000 in 80 s.
    customers = {makeCustomer(0, 100.0, 100.0, 1, 20, {0, 400, 0}, 0, 0),
                 makeCustomer(1, 0.0, 500.0, 1, 0, {0, 0, 600}, 0, 0),
                 makeCustomer(2, 0.0, 200.0, 1, 0, {0, 0, 0}, 0, 0)};
    // c's window is narrower than the tolerance: the due time wins the snap.
    customers[2].readyTime = 200.0 - 0.5e-5;
    std::vector<Stop> path = stopsOf(customers);
    path[0].serviceStart = 100.0;
    label.anchorIndex = 0;
    ASSERT_TRUE(retimeSegment(100.0, 200.0, 0, 2, path, customers, 10.0, 30.0, label, 1e-5));
    EXPECT_EQ(path[0].serviceStart, 100.0);
    EXPECT_EQ(path[1].speed, 12.5);
    EXPECT_EQ(path[1].serviceStart, 152.0);
    EXPECT_EQ(path[2].serviceStart, 200.0);
    // An empty stretch changes nothing.
    EXPECT_TRUE(retimeSegment(0.0, -5.0, 2, 2, path, customers, 10.0, 30.0, label, 1e-5));
    EXPECT_EQ(path[2].serviceStart, 200.0);
}

TEST_F(Extension, RetimeSegmentOfNoLength) {
    // Three customers in one place after an anchor served at 0: b follows after
    // a's 10 s of service, c after b's 5 s, and waits for its window at 30.
    auto place = [](double dueB, double dueC) {
        return std::vector<Customer>{makeCustomer(0, 0.0, 100.0, 1, 10, {0, 0, 0}, 0, 0),
                                     makeCustomer(1, 0.0, dueB, 1, 5, {0, 0, 0}, 0, 0),
                                     makeCustomer(2, 30.0, dueC, 1, 0, {0, 0, 0}, 0, 0)};
    };
    customers = place(100.0, 50.0);
    std::vector<Stop> fits = stopsOf(customers);
    label.anchorIndex = 0;
    ASSERT_TRUE(retimeSegment(0.0, 50.0, 0, 2, fits, customers, 10.0, 30.0, label, 1e-5));
    EXPECT_EQ(fits[1].serviceStart, 10.0);
    EXPECT_EQ(fits[2].serviceStart, 30.0);
    EXPECT_EQ(fits[1].speed, 10.0);
    EXPECT_EQ(fits[2].speed, 10.0);
    EXPECT_EQ(label.anchorIndex, 2);

    std::vector<Stop> lateAtEnd = stopsOf(customers);
    EXPECT_FALSE(retimeSegment(0.0, 12.0, 0, 2, lateAtEnd, customers, 10.0, 30.0, label, 1e-5));
    const std::vector<Customer> dueEarlyInMiddle = place(5.0, 50.0);
    std::vector<Stop> lateInMiddle = stopsOf(dueEarlyInMiddle);
    EXPECT_FALSE(
        retimeSegment(0.0, 50.0, 0, 2, lateInMiddle, dueEarlyInMiddle, 10.0, 30.0, label, 1e-5));
}

TEST_F(Extension, CoLocatedCustomerThatCannotBeServedInTimeFails) {
    // b stands where a is; a waits until 100 and serves for 20, b is due at 110.
    waits[0][0] = true;
    customers = {makeCustomer(0, 100.0, 200.0, 1, 20, {0, 0}, 500, 0),
                 makeCustomer(1, 0.0, 110.0, 1, 0, {0, 0}, 500, 0)};
    ASSERT_TRUE(root(label, 0));
    EXPECT_FALSE(extend(label, 1));
}

TEST_F(Extension, LowerSpeedClampRaisesOnlyTheSlowArcs) {
    customers = {makeCustomer(0, 100.0, 500.0, 1, 0, {0, 400, 0, 0}, 1200, 0),
                 makeCustomer(1, 120.0, 500.0, 1, 0, {0, 0, 110, 0}, 0, 0),
                 makeCustomer(2, 0.0, 500.0, 1, 0, {0, 0, 0, 90}, 0, 0),
                 makeCustomer(3, 200.0, 500.0, 1, 0, {0, 0, 0, 0}, 0, 0)};
    std::vector<Stop> path = stopsOf(customers);
    const double speedsBefore[] = {12.0, 8.0, 11.0, 9.0};
    const double startsBefore[] = {100.0, 150.0, 160.0, 170.0};
    for (int k = 0; k < 4; ++k) {
        path[k].speed = speedsBefore[k];
        path[k].serviceStart = startsBefore[k];
    }
    std::vector<Stop> early = path;
    std::vector<Customer> earlyCustomers = customers;
    earlyCustomers[3].readyTime = 0.0;

    enforceLowerSpeed(path, customers, 10.0, 1e-5, label);
    const double speedsAfter[] = {12.0, 10.0, 11.0, 10.0};
    // b earlier (140); c keeps 160 although b moved; d would be at 169 but waits.
    const double startsAfter[] = {100.0, 140.0, 160.0, 200.0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(path[k].speed, speedsAfter[k]) << k;
        EXPECT_EQ(path[k].serviceStart, startsAfter[k]) << k;
    }
    EXPECT_EQ(label.anchorIndex, 3);

    enforceLowerSpeed(early, earlyCustomers, 10.0, 1e-5, label);
    EXPECT_EQ(early[3].serviceStart, 169.0);
    EXPECT_EQ(label.anchorIndex, 0);  // only a starts at its ready time
}

TEST(PathCost, RoadPricesEachArcWithTheLoadStillOnBoard) {
    const CostModel model = roadCostModel();
    const std::vector<Customer> customers = {
        makeCustomer(0, 0.0, 1e5, 300, 0, {0, 7000}, 10000, 9000),
        makeCustomer(1, 0.0, 1e5, 200, 0, {7000, 0}, 8000, 6000)};
    Label label;
    label.path = stopsOf(customers);
    label.path[0].speed = 12.0;  // below the lower speed: priced at the lower speed
    label.path[1].speed = 22.0;
    label.load = 500;
    PricingDuals duals = PricingDuals::none(2);
    duals.pi = {-3.0, -4.5};
    duals.fleetDual = 1.5;
    const double fuel = arcFuelCost(10000, model.lowerSpeed, 500, model.epsilon) +
                        arcFuelCost(7000, 22.0, 200, model.epsilon);
    const double back = arcFuelCost(6000, model.costOptimalSpeed, 0, model.epsilon);

    const double result = evaluatePathCost(label, customers, duals, model);
    EXPECT_DOUBLE_EQ(label.dualCost, -9.0);
    EXPECT_DOUBLE_EQ(label.fuelReducedCost, back + fuel - 9.0);
    EXPECT_EQ(result, label.fuelReducedCost);
    EXPECT_EQ(label.routeCost, 0.0);  // set by the cost curve on the road
}

TEST(PathCost, RoadOneCustomerByHand) {
    // 10 km out at the lower speed with 500 kg, 9 km back at 20.9711 empty,
    // each rounded down to 1e-5: 2.19986 and 2.06633.
    const CostModel model = roadCostModel();
    const std::vector<Customer> customers = {makeCustomer(0, 0.0, 1e5, 500, 0, {0}, 10000, 9000)};
    Label label;
    label.path = stopsOf(customers);
    label.path[0].speed = model.lowerSpeed;
    evaluatePathCost(label, customers, PricingDuals::none(1), model);
    EXPECT_NEAR(label.fuelReducedCost, 2.19986 + 2.06633, 1e-9);
    const double scaled = label.fuelReducedCost / model.epsilon;
    EXPECT_NEAR(scaled, std::round(scaled), 1e-6);  // both terms on the epsilon grid
}

TEST(PathCost, SeaSetsTheRouteCostAndFarkasReducedCost) {
    const CostModel model = seaCostModel(20.0);
    const std::vector<Customer> customers = {makeCustomer(0, 0.0, 1e5, 3, 0, {0, 70}, 100, 90),
                                             makeCustomer(1, 0.0, 1e5, 2, 0, {70, 0}, 80, 60)};
    Label label;
    label.path = stopsOf(customers);
    label.path[0].speed = 10.0;  // priced at the lower speed
    label.path[1].speed = 16.0;
    PricingDuals duals = PricingDuals::none(2);
    duals.pi = {-30.0, -45.0};
    duals.fleetDual = 5.0;
    const double g16 = (16.0 * 0.0036 * 16.0 - 16.0 * 0.1015) + 0.8848;
    const double fuel = shipFuelCost(100, model.lowerSpeed) + g16 * 70.0;
    const double route = fuel + shipFuelCost(60, model.lowerSpeed);

    evaluatePathCost(label, customers, duals, model);
    EXPECT_DOUBLE_EQ(label.dualCost, -80.0);
    EXPECT_DOUBLE_EQ(label.routeCost, route);
    EXPECT_DOUBLE_EQ(label.fuelReducedCost, route - 80.0);
    EXPECT_DOUBLE_EQ(label.reducedCost, route - 80.0);
    duals.farkas = true;
    evaluatePathCost(label, customers, duals, model);
    EXPECT_DOUBLE_EQ(label.reducedCost, -80.0);
}

}  // namespace
}  // namespace fleet
