/*
 * Probes how far a reported route may stray before checkRoute objects. twoStops builds a report
 * whose cost comes from the schedule replay, so that it starts out consistent. The tests then
 * shift its cost or one start time to just inside and just outside the allowance, and look at the
 * violations that come back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labelling/LabellingFixtures.h"
#include "labelling/RouteSchedule.h"
#include "solution/Checker.h"
#include "solution/Report.h"

namespace fleet {
namespace {

using testing::makeCustomer;

// Two customers on one route, priced by the replay.
struct TwoStops {
    InstanceData data;
    CostModel model;
    RouteReport route;
};

// Both fleets share one layout. For sea the times shrink to a hundredth, so a due time of 20000
// becomes 200, and the distances are cut to match. The demands of 300 and 200 fit the capacity of
// 1000 together.
TwoStops twoStops(Fleet fleet) {
    TwoStops t;
    t.model = fleet == Fleet::Road ? roadCostModel() : seaCostModel(20.0);
    const double scale = fleet == Fleet::Road ? 1.0 : 0.01;  // sea: hours, not seconds
    t.data.vehicleCapacity = 1000;
    t.data.customers = {makeCustomer(0, 0, 20000 * scale, 300, static_cast<int32_t>(600 * scale),
                                     {0, 30000}, 40000, 41000),
                        makeCustomer(1, 5000 * scale, 30000 * scale, 200,
                                     static_cast<int32_t>(400 * scale), {29000, 0}, 52000, 50000)};
    if (fleet == Fleet::Sea) {
        for (Customer& c : t.data.customers) {
            c.distanceFromDepot /= 100;
            // Copies the distance already divided above, so the sea legs from and to the depot are
            // equal: 400 each for the first customer.
            c.distanceToDepot = c.distanceFromDepot;
            c.distances = DistanceRow({c.id == 0 ? 0 : 290, c.id == 0 ? 300 : 0});
        }
    }
    const BitMatrix waits = testing::fullMatrix(2, false);
    RunResult result;
    result.hasSolution = true;
    const double cost = scheduleBehindCost(t.data.customers, {0, 1}, t.model, waits).routeCost;
    // The tolerance is partly or wholly a share of the cost, so a zero cost would leave the sea
    // case no band to test.
    EXPECT_GT(cost, 0.0);
    result.solution.push_back({{0, 1}, cost, "x_0_1"});
    result.objective = cost;
    t.route = buildReport({"", fleet, "", 2, 1, 0}, result, t.data, t.model, waits).routes[0];
    return t;
}

// The documented tolerance is the line between agreeing and not.
TEST(CheckerTolerance, RouteCostsAgreeWithinTheGridAllowanceAndNoFurther) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        TwoStops t = twoStops(fleet);
        const CheckInput input{t.data, 2, t.model};
        CheckReport clean = checkRoute(input, t.route, 1);
        // The untouched route has to pass first, or the violations counted below could not be put
        // down to the changed cost.
        ASSERT_TRUE(clean.violations.empty()) << clean.violations.front();
        const double recomputed = *clean.recomputedObjective;
        const double tolerance = routeCostTolerance(recomputed, 3, t.model);
        if (fleet == Fleet::Road) {
            EXPECT_DOUBLE_EQ(tolerance, 1e-6 * recomputed + 10 * t.model.epsilon);
        } else {
            EXPECT_DOUBLE_EQ(tolerance, 1e-6 * recomputed);
        }
        // For a sea cost of 1000 the tolerance is 0.001: an error of 0.0009 passes and one of
        // 0.0011 does not, in either direction.
        for (double share : {-0.9, 0.9}) {
            t.route.cost = recomputed + share * tolerance;
            EXPECT_TRUE(checkRoute(input, t.route, 1).violations.empty()) << share;
        }
        for (double share : {-1.1, 1.1}) {
            t.route.cost = recomputed + share * tolerance;
            const CheckReport off = checkRoute(input, t.route, 1);
            // Exactly one violation shows that the shifted cost upsets no other check; the ASSERT
            // also guards the element read next.
            ASSERT_EQ(off.violations.size(), 1u) << share;
            EXPECT_EQ(off.violations[0].rfind("route 1: cost ", 0), 0u) << off.violations[0];
        }
    }
}

TEST(CheckerTolerance, TimesWithinEpsilonOfAWindowPass) {
    TwoStops t = twoStops(Fleet::Road);
    const CheckInput input{t.data, 2, t.model};
    // A reference into the report, so the edits below are what checkRoute sees.
    StopReport& second = t.route.customers[1];
    const double due = second.due;
    // Keep the schedule consistent: wait up to the new start.
    auto startAt = [&](double start) {
        second.start = start;
        second.arrival = std::min(second.arrival, start);
        second.waiting = start - second.arrival;
        second.departure = start + second.serviceTime;
    };
    startAt(due + 0.5 * t.model.epsilon);
    // Only the window message counts here, because the return time and cost are left as they were
    // and may draw other violations.
    for (const std::string& v : checkRoute(input, t.route, 1).violations)
        EXPECT_EQ(v.find("after the window closes"), std::string::npos) << v;
    // The relative part is 0.00003 s, so ten epsilons lie outside the allowance as long as nine of
    // them exceed that.
    startAt(due + 10 * t.model.epsilon);  // beyond epsilon + 1e-9 x 30000 s
    bool reported = false;
    for (const std::string& v : checkRoute(input, t.route, 1).violations)
        reported = reported || v.find("after the window closes") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace fleet
