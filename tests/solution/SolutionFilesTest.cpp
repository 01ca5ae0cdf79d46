/*
 * Tests the three forms in which a finished run is written: a JSON file, VRPLIB route text and an
 * SVG timeline. singletonSolution generates an instance and builds its cost model and a report
 * without a solver, and the tests turn that report into text. The JSON text is parsed, written
 * again and compared, then handed to the checker, so writer, reader and checker must agree on one
 * file. Malformed inputs go straight into the readers, which must return nothing and give a
 * telling error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "labelling/RouteSchedule.h"
#include "labelling/SearchFixtures.h"
#include "network/ArcMatrices.h"
#include "solution/Checker.h"
#include "solution/SolutionFiles.h"
#include "solution/Timeline.h"
#include "support/Svg.h"

namespace fleet {
namespace {

using testing::readGenerated;

// Instance and cost model stay with the report because the checker and the timeline need them
// again once the report is built.
struct Built {
    InstanceData data;
    CostModel model;
    SolutionReport report;
};

// Every customer alone on its route, priced by the replay: a feasible solution
// with as many routes as customers, made without a solver.
Built singletonSolution(Fleet fleet, int customers) {
    GeneratorOptions options =
        fleet == Fleet::Sea ? maritimeOptions(2, customers) : GeneratorOptions{};
    // Both values are set for either fleet: the road options start from bare defaults, while for
    // sea this repeats the arguments above.
    options.seed = 2;
    options.customers = customers;
    // Model and report start empty and are filled in order: costModelFor reads the data, the waits
    // matrix reads the model, and buildReport takes all of them.
    Built b{readGenerated(generateInstance(options), fleet), {}, {}};
    b.model = costModelFor(fleet, b.data);
    const BitMatrix waits =
        buildLowerSpeedArcs(b.data.customers, b.model.lowerSpeed, customers, b.model.epsilon);
    RunResult result;
    result.hasSolution = true;
    // Stopped before the root had a bound: bound and gap unknown, written as null.
    result.timeLimitReached = true;
    result.statusText = "time out";
    result.dualBound = -1e20;
    result.scipGapPercent = 1e22;
    result.nodes = 1;
    result.columns = customers;
    // Customer j becomes a route and a column of its own: with 4 customers the routes are {0} to
    // {3}, named x_0 to x_3. Adding each cost to the objective keeps the stated total equal to the
    // sum over the routes.
    for (int j = 0; j < customers; ++j) {
        const double cost = scheduleBehindCost(b.data.customers, {j}, b.model, waits).routeCost;
        result.solution.push_back({{j}, cost, "x_" + std::to_string(j)});
        result.objective += cost;
    }
    // Filled by position, so the values must keep the order of RunRequest's members. The customer
    // count stands twice because this plan has as many routes as customers.
    const RunRequest request{fleet == Fleet::Road ? "roadfleet" : "seafleet",
                             fleet,
                             "instance.txt",
                             customers,
                             customers,
                             60};
    b.report = buildReport(request, result, b.data, b.model, waits);
    return b;
}

TEST(SolutionJson, CarriesTheRequiredFieldsAndReadsBack) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        const bool road = fleet == Fleet::Road;
        const Built b = singletonSolution(fleet, 4);
        const std::string text = solutionJson(b.report);
        const nlohmann::json j = nlohmann::json::parse(text);
        // Keys expected for both fleets. The road-only ones, driver_cost, fuel_l and co2_kg, are
        // compared with `road` further down, which also tests that they are absent at sea.
        for (const char* key : {"program", "instance", "customers", "vehicles", "time_limit_s",
                                "status", "objective", "dual_bound", "gap_pct", "elapsed_ms",
                                "nodes", "columns", "priced_columns", "routes"}) {
            EXPECT_TRUE(j.contains(key)) << key;
        }
        EXPECT_EQ(j["status"], "time out");
        EXPECT_TRUE(j["dual_bound"].is_null());
        EXPECT_TRUE(j["gap_pct"].is_null());
        // ASSERT ends the test here if the count is off, since the next lines index into the list.
        ASSERT_EQ(j["routes"].size(), 4u);
        const auto& route = j["routes"][0];
        for (const char* key : {"cost", "fuel_cost", "distance", "duration", "stops", "legs"})
            EXPECT_TRUE(route.contains(key)) << key;
        EXPECT_EQ(route.contains("driver_cost"), road);
        const auto& stops = route["stops"];
        // Depot, customer, depot: a route with one customer has three stops.
        ASSERT_EQ(stops.size(), 3u);
        EXPECT_EQ(stops[0]["node"], 0);
        EXPECT_TRUE(stops[0].contains("departure"));
        EXPECT_EQ(stops[1]["node"], 1);  // customer id 0 is node 1 of the file
        for (const char* key : {"arrival", "start", "departure", "waiting", "ready", "due"})
            EXPECT_TRUE(stops[1].contains(key)) << key;
        EXPECT_EQ(stops[2]["node"], 0);
        EXPECT_TRUE(stops[2].contains("arrival"));
        for (const auto& leg : route["legs"]) {
            for (const char* key :
                 {"from", "to", "distance", "speed", "travel_time", "load", "fuel_cost"}) {
                EXPECT_TRUE(leg.contains(key)) << key;
            }
            EXPECT_EQ(leg.contains("fuel_l"), road);
            EXPECT_EQ(leg.contains("co2_kg"), road);
        }

        std::string error;
        // Filled by the reader and passed on to the checker beside the report.
        StatedFigures stated;
        const auto back = parseSolutionJson(text, error, &stated);
        ASSERT_TRUE(back) << error;
        // Comparing texts covers each written field at once, so a value that the reader drops or
        // rounds shows up here.
        EXPECT_EQ(solutionJson(*back), text) << "a file read back writes the same text";
        const CheckReport check = checkSolutionFile({b.data, 4, b.model}, *back, stated);
        // The message is evaluated only on failure, when the list has a first element; front() on
        // an empty list would be undefined.
        EXPECT_TRUE(check.violations.empty()) << check.violations.front();
    }
}

TEST(SolutionJson, RunWithoutSolutionHasNullObjectiveAndNoRoutes) {
    RunResult result;
    result.infeasible = true;
    result.statusText = "infeasible";
    result.objective = 1e20;
    result.dualBound = 1e20;
    // There is no route to replay, so empty instance data and an empty waits matrix are enough.
    const SolutionReport report =
        buildReport({"roadfleet", Fleet::Road, "i.txt", 3, 1, 5}, result, {}, roadCostModel(), {});
    const nlohmann::json j = nlohmann::json::parse(solutionJson(report));
    EXPECT_EQ(j["status"], "infeasible");
    EXPECT_TRUE(j["objective"].is_null());
    EXPECT_TRUE(j["gap_pct"].is_null());
    EXPECT_TRUE(j["routes"].is_array());
    EXPECT_TRUE(j["routes"].empty());
    EXPECT_EQ(solutionVrplib(report), "");
}

TEST(SolutionJson, MalformedFilesSayWhatIsMissing) {
    // A route object left open after "stops". Each case appends its own stop list, then closes the
    // route, the route list and the file.
    const std::string route =
        R"({"cost": 1, "fuel_cost": 1, "driver_cost": 0, "distance": 2, "load": 0, "legs": [],)"
        R"( "stops": )";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{", "parse error"},
        {R"({"program": "roadfleet", "customers": 1, "routes": []})", "vehicles"},
        {R"({"program": "roadfleet", "customers": 1, "vehicles": 1, "routes": [)" + route +
             R"([{"node": 0, "departure": 0}]}]})",
         "route 1: a route needs the depot as its first and last stop"},
        {R"({"program": "roadfleet", "customers": 1, "vehicles": 1, "routes": [)" + route +
             R"([{"node": 1, "departure": 0}, {"node": 0, "arrival": 1}]}]})",
         "route 1: a route must start and end at the depot"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSolutionJson(c.text, error)) << c.text;
        // A fragment is enough here, because the JSON messages carry more text around it; the
        // VRPLIB cases below compare the whole message.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(SolutionVrplib, OneLinePerRouteThenTheCost) {
    Built b = singletonSolution(Fleet::Road, 3);
    // In doubles this sum is 0.30000000000000004, not 0.3, so the test fails if the writer prints
    // fewer than 17 significant digits. It also shows that the Cost line comes from the objective,
    // not from adding up the routes.
    b.report.objective = 0.1 + 0.2;
    EXPECT_EQ(solutionVrplib(b.report),
              "Route #1: 1\nRoute #2: 2\nRoute #3: 3\nCost 0.30000000000000004\n");
    std::string error;
    // The reader has to accept a carriage return, an empty line and a lower-case "route". Customer
    // numbers come back as written, counted from 1.
    const auto back = parseSolutionVrplib("Route #1: 3 5 7\r\n\nroute #2: 1\nCost 12.5\n", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->routes, (std::vector<std::vector<int>>{{3, 5, 7}, {1}}));
    EXPECT_EQ(back->cost, 12.5);
}

TEST(SolutionVrplib, MalformedLinesAreNamed) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Route 1: 2 3\n", "line 1: expected \"Route #<k>: <customers>\""},
        {"Route #1: 2\nRoute #2: 4 x\n", "line 2: \"x\" is not a customer number"},
        {"Route #1: 2.5\n", "line 1: \"2.5\" is not a customer number"},
        {"Route #1: 2\nCost\n", "line 2: \"Cost\" needs a number"},
        {"Solution\n", "line 1: expected \"Route #<k>: ...\" or \"Cost <value>\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSolutionVrplib(c.text, error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
}

TEST(Timeline, ParsesAsSvgWithOneRowPerRouteAndALegend) {
    for (Fleet fleet : {Fleet::Road, Fleet::Sea}) {
        Built b = singletonSolution(fleet, 6);
        // A name that needs escaping in XML.
        b.report.instance = "a<b>&\"c\".txt";
        const std::string svg = timelineSvg(b.report, b.model);
        EXPECT_EQ(testing::countInSvg(svg, "/s:svg"), 1);
        EXPECT_EQ(testing::countInSvg(svg, "//s:g[@class='vehicle']"), 6);
        // Driving, waiting and service, and the window of every customer, each
        // with a tooltip.
        int pieces = 0;
        for (const RouteReport& route : b.report.routes) {
            // One bar for each leg and one for each service, plus one for a wait that lasts longer
            // than 0. A route with one customer has 2 legs and 1 service, so 3 bars, or 4 if the
            // vehicle waits.
            pieces += static_cast<int>(route.legs.size() + route.customers.size());
            for (const StopReport& stop : route.customers)
                pieces += stop.waiting > 0.0 ? 1 : 0;
        }
        EXPECT_EQ(testing::countInSvg(svg, "//s:g[@class='vehicle']/s:rect[s:title]"), pieces);
        EXPECT_EQ(testing::countInSvg(svg, "//s:g[@class='vehicle']/s:line[s:title]"), 6);
        EXPECT_EQ(testing::countInSvg(svg, "//s:linearGradient[@id='speed-scale']"), 1);
    }
    // A report without routes must still give a readable drawing, with a text in place of the
    // rows.
    SolutionReport empty;
    empty.status = "time out";
    const std::string svg = timelineSvg(empty, roadCostModel());
    EXPECT_EQ(testing::countInSvg(svg, "//s:g[@class='vehicle']"), 0);
    EXPECT_EQ(testing::countInSvg(svg, "//s:text[.='no solution']"), 1);
}

}  // namespace
}  // namespace fleet
