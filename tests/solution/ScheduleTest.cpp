// The schedule behind a route's cost: replayed from the customer sequence, it
// must give the cost the search gave the route, and the checker must find its
// windows, speeds and costs in order.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "labelling/LabellingFixtures.h"
#include "labelling/RouteSchedule.h"
#include "labelling/SearchFixtures.h"
#include "solution/Checker.h"
#include "solution/Report.h"

namespace fleet {
namespace {

using testing::pathIds;
using testing::readGenerated;
using testing::readInstanceFile;
using testing::searchInputFor;

// A one-route report of `ids` priced at `cost`, as the driver builds it.
RouteReport reportOf(const InstanceData& data, const CostModel& model,
                     const BitMatrix& lowerSpeedArcs, const std::vector<int>& ids, double cost) {
    RunResult result;
    result.hasSolution = true;
    result.objective = cost;
    std::string name = "x";
    for (int id : ids)
        name += "_" + std::to_string(id);
    result.solution.push_back({ids, cost, name});
    const RunRequest request{"", model.fleet, "", static_cast<int>(data.customers.size()), 1, 0};
    return buildReport(request, result, data, model, lowerSpeedArcs).routes.front();
}

struct Replayed {
    int routes = 0;
    int sped = 0;  // priced by a speed-up step
};

// Routes of several labelling searches with random duals, each replayed and checked.
Replayed replayAndCheck(const InstanceData& data, Fleet fleet, const std::string& name) {
    SearchInput input = searchInputFor(data, fleet);
    const int n = input.numCustomers;
    input.maxRoutesPerCall = 1000;
    const CostModel& model = input.model;
    std::mt19937 random(7);
    Replayed seen;
    for (int round = 0; round < 6; ++round) {
        // Duals around the cost of serving a customer alone make many routes pay.
        std::vector<double> pi(n);
        for (int j = 0; j < n; ++j) {
            const Customer& c = input.customers[j];
            const double alone =
                legFuelCost(model, c.distanceFromDepot, model.upperSpeed, c.demand) +
                legFuelCost(model, c.distanceToDepot, model.upperSpeed, 0);
            pi[j] = -alone * std::uniform_real_distribution<double>(0.8, 3.0)(random) -
                    model.driverCostPerSecond * (c.dueTime + c.serviceTime);
        }
        BitMatrix graph = buildPricingGraph(input.feasibleArcs, pi, 0.0, n, {}, model);
        PricingDuals duals = PricingDuals::none(n);
        duals.pi = pi;
        const ArcDecisions none;
        SearchCall call;
        call.graph = &graph;
        call.decisions = &none;
        call.duals = &duals;
        call.atRoot = true;
        RouteList routes;
        LabelSearch(input).run(call, routes);
        for (const Route& route : routes) {
            const std::vector<int> ids = pathIds(route);
            const RouteSchedule schedule =
                scheduleBehindCost(input.customers, ids, model, input.lowerSpeedArcs);
            EXPECT_NEAR(schedule.routeCost, route.routeCost, 1e-9 * std::fabs(route.routeCost))
                << name;
            if (schedule.source == CostSource::PathSchedule) {
                for (std::size_t k = 0; k < ids.size(); ++k)
                    EXPECT_EQ(schedule.stops[k].start, route.path[k].serviceStart) << name;
            } else {
                EXPECT_EQ(schedule.source, CostSource::SpeedUpStep) << name;
                ++seen.sped;
            }
            const RouteReport report =
                reportOf(data, model, input.lowerSpeedArcs, ids, route.routeCost);
            const CheckReport check = checkRoute({data, n, model}, report, 1);
            for (const std::string& violation : check.violations)
                ADD_FAILURE() << name << ": " << violation;
            ++seen.routes;
        }
    }
    return seen;
}

TEST(ScheduleBehindCost, ReplayGivesTheSearchsRouteCostAndPassesTheChecker) {
    struct Case {
        const char* name;
        Fleet fleet;
        uint32_t seed;
        int customers;
        int minWidth;  // 0: the generator's default windows
        int maxWidth;
    } cases[] = {
        {"road wide windows", Fleet::Road, 3, 9, 0, 0},
        {"road narrow windows", Fleet::Road, 5, 9, 3000, 8000},
        {"road tight windows", Fleet::Road, 12, 10, 1000, 4000},
        {"sea default", Fleet::Sea, 4, 8, 0, 0},
        {"sea narrow windows", Fleet::Sea, 8, 8, 60, 150},
    };
    for (const Case& c : cases) {
        GeneratorOptions options =
            c.fleet == Fleet::Sea ? maritimeOptions(c.seed, c.customers) : GeneratorOptions{};
        options.seed = c.seed;
        options.customers = c.customers;
        if (c.maxWidth > 0) {
            options.minWidth = c.minWidth;
            options.maxWidth = c.maxWidth;
        }
        const Replayed seen =
            replayAndCheck(readGenerated(generateInstance(options), c.fleet), c.fleet, c.name);
        EXPECT_GT(seen.routes, 20) << c.name;
        if (c.fleet == Fleet::Road) {
            EXPECT_GT(seen.sped, 0) << c.name << ": no route priced by a speed-up step";
        }
    }
}

TEST(ScheduleBehindCost, ReplayOnBenchmarkInstances) {
    for (const char* file :
         {"UK10_01.txt", "kramer2015_setB/UK15_01-B.txt", "kramer2015_setC/UK10_03-C.txt"}) {
        const std::string path = std::string(FLEET_SHARED_DATA) + "/prplib/" + file;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "benchmark instance not found: " << path;
        const int n = std::string(file).find("UK15") != std::string::npos ? 15 : 10;
        InstanceData data;
        ASSERT_TRUE(readInstanceFile(path, n, Fleet::Road, data));
        const Replayed seen = replayAndCheck(data, Fleet::Road, file);
        EXPECT_GT(seen.sped, 0) << file;
    }
}

// One customer 10 km out, window [0, 10000], no service: the extension drives
// it at the lower speed (arrival 1000 s), the curve builder speeds the arc up
// to the top speed from the depot, and the route cost prices it on the way at
// the cost-optimal speed: that is the schedule behind the cost.
TEST(ScheduleBehindCost, OneCustomerPricedAtTheCostOptimalSpeed) {
    using testing::makeCustomer;
    const CostModel model = testing::handModel();  // lower 10, upper 30
    const std::vector<Customer> customers = {makeCustomer(0, 0, 10000, 100, 0, {0}, 10000, 8000)};
    const RouteSchedule s =
        scheduleBehindCost(customers, {0}, model, testing::fullMatrix(1, false));
    ASSERT_EQ(s.source, CostSource::SpeedUpStep);
    ASSERT_EQ(s.legs.size(), 2u);
    EXPECT_EQ(s.legs[0].speed, model.costOptimalSpeed);
    EXPECT_EQ(s.legs[0].load, 100);
    EXPECT_EQ(s.legs[1].load, 0);
    EXPECT_DOUBLE_EQ(s.stops[0].start, 10000 / model.costOptimalSpeed);
    EXPECT_DOUBLE_EQ(s.stops[0].waiting, 0.0);
    EXPECT_DOUBLE_EQ(s.returnTime, 18000 / model.costOptimalSpeed);
    const double fuel = legFuelCost(model, 10000, model.costOptimalSpeed, 100) +
                        legFuelCost(model, 8000, model.costOptimalSpeed, 0);
    EXPECT_NEAR(s.routeCost, fuel + model.driverCostPerSecond * s.returnTime, 3e-5);
}

// Served at its ready time, the last customer fixes the schedule: the
// extension's own times are the route's, waiting included.
TEST(ScheduleBehindCost, WaitingAtTheLastCustomerKeepsThePathSchedule) {
    using testing::makeCustomer;
    const CostModel model = testing::handModel();
    const std::vector<Customer> customers = {
        makeCustomer(0, 0, 5000, 100, 60, {0, 6000}, 10000, 9000),
        makeCustomer(1, 4000, 9000, 200, 30, {6000, 0}, 12000, 7000)};
    BitMatrix waits = testing::fullMatrix(2, false);
    const RouteSchedule s = scheduleBehindCost(customers, {0, 1}, model, waits);
    ASSERT_EQ(s.source, CostSource::PathSchedule);
    ASSERT_EQ(s.stops.size(), 2u);
    // 10 km at 10 m/s, then 6 km at 10 m/s after 60 s of service: 1660 s < 4000.
    EXPECT_DOUBLE_EQ(s.stops[1].start, 4000.0);
    EXPECT_GT(s.stops[1].waiting, 0.0);
    EXPECT_DOUBLE_EQ(s.stops[1].arrival + s.stops[1].waiting, 4000.0);
    EXPECT_EQ(s.legs[0].load, 300);
    EXPECT_EQ(s.legs[1].load, 200);
    EXPECT_EQ(s.legs[2].speed, model.costOptimalSpeed);
}

TEST(ScheduleBehindCost, RefusedSequenceHasNoSchedule) {
    using testing::makeCustomer;
    const CostModel model = testing::handModel();
    // The second customer's window closes before anyone could get there.
    const std::vector<Customer> customers = {
        makeCustomer(0, 0, 5000, 100, 60, {0, 600000}, 10000, 9000),
        makeCustomer(1, 0, 2000, 200, 30, {6000, 0}, 12000, 7000)};
    const RouteSchedule s =
        scheduleBehindCost(customers, {0, 1}, model, testing::fullMatrix(2, false));
    EXPECT_EQ(s.source, CostSource::NotExtendable);
    EXPECT_TRUE(s.stops.empty());
    EXPECT_EQ(scheduleBehindCost(customers, {0, 0}, model, testing::fullMatrix(2, false)).source,
              CostSource::NotExtendable);
}

}  // namespace
}  // namespace fleet
