// What a user gets from a run besides the results line: the JSON and VRPLIB
// solution files, the SVG timeline, and fleet-check's verdict on them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/SmallInstances.h"
#include "support/RunProgram.h"
#include "support/Svg.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

using nlohmann::json;
using testing::ProgramRun;
using testing::readFile;
using testing::resultsLine;
using testing::runProgram;
using testing::TempDir;

// Runs the solvers on small instances and hands what they write to the separate checker, so that
// each side tests the other. For the table of instances, a row is placed on disk, solved once with
// all three output files requested, and the files are then compared with the results line, the
// checker's verdict and the drawing. The broken-solution tests share a single solved run; they
// damage copies of it, one breach at a time, and expect the checker to name that breach. The
// remaining tests cover runs that end without a proven optimum or cannot write their file.
struct Instance {
    const char* name;
    bool road;
    // A generated instance (seed > 0) or a shared benchmark file.
    uint32_t seed;
    // Used twice: to generate the instance and as the CUSTOMERS argument of the solver and the
    // checker. Customers are nodes 1 to this number, node 0 being the depot.
    int customers;
    int capacity;  // 0: the generator's default
    int minWidth;  // 0: the generator's default windows
    // This field decides for both widths: at 0, minWidth is ignored as well.
    int maxWidth;
    // When set, the file is used as it is, and the seed, the capacity and the widths have no
    // effect.
    const char* shared;  // path below ../shared/data/prplib
    // The solutions are expected to use every vehicle, so this is also the number of routes and of
    // rows in the drawing.
    int vehicles;
};

// Generated ones from the exactness table (most branch), and benchmark files
// whose runs branch.
const Instance kInstances[] = {
    {"RoadWideWindows", true, 6, 7, 0, 0, 0, nullptr, 2},
    {"RoadNarrowWindowsBranching", true, 5, 7, 0, 3000, 8000, nullptr, 2},
    {"RoadTightCapacityBranching", true, 4, 7, 1500, 3000, 8000, nullptr, 3},
    {"SeaDefaultBranching", false, 4, 6, 0, 0, 0, nullptr, 2},
    {"SeaNarrowWindowsBranching", false, 8, 7, 0, 60, 150, nullptr, 2},
    {"SeaTightCapacityBranching", false, 12, 7, 25, 60, 150, nullptr, 3},
    {"UK10_03", true, 0, 10, 0, 0, 0, "UK10_03.txt", 2},
    {"UK15_04_B", true, 0, 15, 0, 0, 0, "kramer2015_setB/UK15_04-B.txt", 3},
};

// Writes the instance into `dir` and returns its path, or "" when a shared
// file is not there.
std::string placeInstance(const Instance& c, const TempDir& dir) {
    // Benchmark files are used where they lie; nothing is copied into the directory. The empty
    // string lets the caller skip the test instead of failing it.
    if (c.shared != nullptr) {
        const std::string path = std::string(FLEET_SHARED_DATA) + "/prplib/" + c.shared;
        return std::filesystem::exists(path) ? path : "";
    }
    // The two kinds start from different defaults. The table's values are laid over them
    // afterwards, so a 0 in the table leaves the default in force.
    GeneratorOptions options = c.road ? GeneratorOptions{} : maritimeOptions(c.seed, c.customers);
    options.seed = c.seed;
    options.customers = c.customers;
    if (c.capacity > 0)
        options.capacity = c.capacity;
    if (c.maxWidth > 0) {
        options.minWidth = c.minWidth;
        options.maxWidth = c.maxWidth;
    }
    const GeneratedInstance g = generateInstance(options);
    // The name is fixed, so a directory holds one generated instance at a time; a second call
    // would replace the first.
    dir.write("instance.txt", c.road ? roadFormat(g) : maritimeFormat(g));
    return dir.file("instance.txt").string();
}

const char* programOf(bool road) { return road ? FLEET_ROADFLEET : FLEET_SEAFLEET; }

// The checker is started in the test's directory, which is why callers can pass bare names such as
// "run.json".
ProgramRun check(const TempDir& dir, const std::vector<std::string>& args) {
    return runProgram(FLEET_CHECK, args, dir.path());
}

// Elements that an XPath expression finds in an SVG file; -1 when it does not
// parse as XML.
int countInSvg(const std::filesystem::path& file, const char* xpath) {
    return testing::countInSvg(testing::readFile(file), xpath);
}

class OwnSolutions : public ::testing::TestWithParam<Instance> {};

TEST_P(OwnSolutions, PassTheCheckerInBothFormatsAndDrawOneRowPerRoute) {
    const Instance& c = GetParam();
    TempDir dir;
    const std::string instance = placeInstance(c, dir);
    if (instance.empty())
        GTEST_SKIP() << "benchmark instance not found: " << c.shared;
    const std::string n = std::to_string(c.customers);
    const std::string v = std::to_string(c.vehicles);
    // Both spellings of an option with a value are used here, "--solution FILE" and "--sol=FILE",
    // so one run covers the two ways of parsing. Progress is turned off.
    const ProgramRun run = runProgram(programOf(c.road),
                                      {"--solution", "run.json", "--sol=run.sol", "--timeline",
                                       "run.svg", "--progress", "0", instance, n, v, "120"},
                                      dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto line = resultsLine(dir);
    // The fields are read by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(line.size(), 7u);
    // The last field is empty for a proven optimum and otherwise holds a word such as
    // "infeasible". The time limit of 120 s must therefore be ample for every row of the table.
    EXPECT_EQ(line[6], "") << "solved to optimality";

    const json solution = json::parse(readFile(dir.file("run.json")));
    EXPECT_EQ(solution["program"], c.road ? "roadfleet" : "seafleet");
    EXPECT_EQ(solution["status"], "optimal");
    EXPECT_EQ(solution["instance"], instance);
    EXPECT_EQ(solution["vehicles"], c.vehicles);
    // A solution with fewer routes than vehicles fails: the fleet size is an exact number here,
    // not an upper limit.
    ASSERT_EQ(solution["routes"].size(), static_cast<std::size_t>(c.vehicles));
    double sum = 0.0;
    for (const auto& route : solution["routes"])
        sum += route["cost"].get<double>();
    const double objective = solution["objective"].get<double>();
    // The JSON carries the costs at nearly full precision, so the tolerance is tight: 4e-7 for an
    // objective of 400.
    EXPECT_NEAR(sum, objective, 1e-9 * objective);
    // The results line holds the same objective to six digits.
    EXPECT_NEAR(std::stod(line[4]), objective, 5e-6 * objective);

    const ProgramRun fromJson = check(dir, {instance, n, "run.json"});
    EXPECT_EQ(fromJson.exitStatus, 0) << fromJson.out << fromJson.err;
    EXPECT_NE(fromJson.out.find("fleet-check: no violations"), std::string::npos);
    // The JSON file states its own number of vehicles; for the VRPLIB file the number is given on
    // the command line, so that the route count can be checked too.
    const ProgramRun fromSol = check(dir, {"--vehicles", v, instance, n, "run.sol"});
    EXPECT_EQ(fromSol.exitStatus, 0) << fromSol.out << fromSol.err;
    EXPECT_NE(fromSol.out.find("costs not checked"), std::string::npos);

    // One root element also proves that the file parses, since the count would be -1 otherwise.
    EXPECT_EQ(countInSvg(dir.file("run.svg"), "/s:svg"), 1);
    EXPECT_EQ(countInSvg(dir.file("run.svg"), "//s:g[@class='vehicle']"), c.vehicles);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and wants no duplicates. That is why the table says UK15_04_B although the file's
// name has a hyphen.
INSTANTIATE_TEST_SUITE_P(Runs, OwnSolutions, ::testing::ValuesIn(kInstances),
                         [](const auto& info) { return std::string(info.param.name); });

// One run of the tight-capacity instance (three routes) for the broken copies.
class BrokenSolutions : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, so the instance is solved a single time. An
    // ASSERT that fails here only leaves this function, which is why the tests check solution_
    // before they use it.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        // Index 2 is the row with capacity 1500, 7 customers and 3 vehicles. These numbers are
        // repeated in the command below and in the tests, so a row inserted before it would break
        // them.
        instance_ = placeInstance(kInstances[2], *dir_);
        const ProgramRun run =
            runProgram(FLEET_ROADFLEET,
                       {"--solution", "run.json", "--sol", "run.sol", instance_, "7", "3", "120"},
                       dir_->path());
        ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
        // Set only after a successful run, so a null pointer tells the tests that there is nothing
        // to break.
        solution_ = new json(json::parse(readFile(dir_->file("run.json"))));
        // The cases address routes 0, 1 and 2 directly and depend on this count.
        ASSERT_EQ((*solution_)["routes"].size(), 3u);
    }
    // Deleting a null pointer does nothing, so this also works after a setup that stopped halfway.
    static void TearDownTestSuite() {
        delete solution_;
        delete dir_;
    }
    // Static because GoogleTest builds a new fixture object for every test, and all of them have
    // to see the same run.
    static TempDir* dir_;
    static std::string instance_;
    static json* solution_;
};
TempDir* BrokenSolutions::dir_ = nullptr;
std::string BrokenSolutions::instance_;
json* BrokenSolutions::solution_ = nullptr;

TEST_F(BrokenSolutions, EveryBreachIsReportedWithItsRouteAndStop) {
    ASSERT_NE(solution_, nullptr);
    // Route 1 stop 1 is the first customer of the first route (stop 0 is the depot).
    const int first = (*solution_)["routes"][0]["stops"][1]["node"];
    // It differs from the first customer because the unbroken solution visits each customer once.
    // Overwriting it therefore makes one customer double and another missing.
    const int second = (*solution_)["routes"][1]["stops"][1]["node"];
    // The two fullest routes, the first of them first: together they must not fit.
    std::vector<std::size_t> heaviest = {0, 1, 2};
    std::sort(heaviest.begin(), heaviest.end(), [&](std::size_t a, std::size_t b) {
        return (*solution_)["routes"][a]["load"] > (*solution_)["routes"][b]["load"];
    });
    heaviest.resize(2);
    // Back to ascending order after the cut to two. If route 2 is the fullest and route 0 the
    // next, the list goes from {2, 0} to {0, 2}, so that erasing the later route leaves the
    // earlier one at its index.
    std::sort(heaviest.begin(), heaviest.end());
    // The merge case rests on this: were the two loads together within the capacity of 1500, the
    // merged route would break no capacity rule.
    ASSERT_GT((*solution_)["routes"][heaviest[0]]["load"].get<int>() +
                  (*solution_)["routes"][heaviest[1]]["load"].get<int>(),
              1500);
    // Each row pairs an edit with a fragment the report must contain. The first two rows make the
    // same edit and look for its two effects: with first customers 3 and 5, customer 3 is visited
    // twice and customer 5 not at all. The messages count routes and legs from 1 but stops from 0,
    // the depot, so routes[0] with legs[0] is "route 1, leg 1".
    const struct {
        const char* broken;
        std::function<void(json&)> breakIt;
        std::string violation;
    } cases[] = {
        {"a customer served twice", [&](json& s) { s["routes"][1]["stops"][1]["node"] = first; },
         "customer " + std::to_string(first) +
             " is visited 2 times (route 1, stop 1; route 2, "
             "stop 1)"},
        {"a customer left out", [&](json& s) { s["routes"][1]["stops"][1]["node"] = first; },
         "customer " + std::to_string(second) + " is not visited"},
        {"a node outside the instance", [](json& s) { s["routes"][0]["stops"][1]["node"] = 8; },
         "route 1, stop 1: node 8 is not a customer (1..7)"},
        {"one vehicle more than the run had", [](json& s) { s["vehicles"] = 4; },
         "3 routes, but the run had 4 vehicles"},
        {"a leg above the top speed", [](json& s) { s["routes"][0]["legs"][0]["speed"] = 25.5; },
         "route 1, leg 1 (0 -> " + std::to_string(first) + "): speed 25.5 lies outside"},
        {"a leg below the lowest speed", [](json& s) { s["routes"][0]["legs"][1]["speed"] = 12.0; },
         "speed 12 lies outside"},
        {"service after the window closes",
         [](json& s) {
             auto& stop = s["routes"][0]["stops"][1];
             // The edits of times start from the file's own values, so they break the rule
             // whatever the solver chose. A fixed number might happen to fit the window.
             stop["start"] = stop["due"].get<double>() + 100.0;
         },
         "route 1, stop 1 (customer " + std::to_string(first) + "): service starts at"},
        {"service before the window opens",
         [](json& s) {
             auto& stop = s["routes"][2]["stops"][1];
             stop["start"] = stop["ready"].get<double>() - 50.0;
             // The arrival moves along with the start; otherwise service would also begin before
             // the vehicle is there, which is a breach with its own case.
             stop["arrival"] = stop["start"];
         },
         ", before the window opens at"},
        {"arrival faster than the leg allows",
         [](json& s) { s["routes"][0]["stops"][1]["arrival"] = 1.0; },
         "route 1, stop 1 (customer " + std::to_string(first) +
             "): arrives at 1, before departure 0 + distance / speed"},
        {"service before the vehicle arrives",
         [](json& s) {
             auto& stop = s["routes"][0]["stops"][1];
             // Ten units after the start of service, so this stop is served before anyone has
             // arrived.
             stop["arrival"] = stop["start"].get<double>() + 10.0;
         },
         ", before the arrival at"},
        {"leaving before the service ends",
         [](json& s) {
             auto& stop = s["routes"][0]["stops"][1];
             // Leaving at the moment service starts allows it no time at all.
             stop["departure"] = stop["start"];
         },
         ", before its service of"},
        {"the depot left late", [](json& s) { s["routes"][0]["stops"][0]["departure"] = 60.0; },
         "route 1, stop 0 (depot): leaves the depot at 60; vehicles leave at time 0"},
        {"a leg's distance", [](json& s) { s["routes"][0]["legs"][0]["distance"] = 1; },
         "distance 1 differs from the instance's"},
        {"the load on board", [](json& s) { s["routes"][0]["legs"][1]["load"] = 0; },
         "load 0 differs from the"},
        {"a leg's fuel cost",
         [](json& s) {
             auto& leg = s["routes"][0]["legs"][0];
             leg["fuel_cost"] = leg["fuel_cost"].get<double>() + 0.5;
         },
         "fuel cost"},
        {"a route's cost",
         [](json& s) {
             auto& route = s["routes"][1];
             // The small step shows that the checker's tolerance for a route's cost lies below
             // 0.01.
             route["cost"] = route["cost"].get<double>() + 0.01;
         },
         "route 2: cost"},
        {"the wage",
         [](json& s) {
             auto& route = s["routes"][1];
             // A factor instead of a fixed step: the wage is off by a tenth at any size of the
             // cost.
             route["driver_cost"] = route["driver_cost"].get<double>() * 0.9;
         },
         "route 2: driver cost"},
        {"the objective", [](json& s) { s["objective"] = s["objective"].get<double>() + 1.0; },
         "the route costs add up to"},
        {"a window misreported",
         [](json& s) {
             auto& stop = s["routes"][0]["stops"][1];
             // Service still fits the widened window, so the breach shows only if the checker
             // compares the window with the instance and does not rely on the file.
             stop["due"] = stop["due"].get<double>() + 1000.0;
         },
         "] differs from the instance's ["},
        {"waiting that does not add up",
         [](json& s) { s["routes"][0]["stops"][1]["waiting"] = 12345.0; },
         "waiting 12345 differs from start - arrival"},
        {"a run over fewer customers", [](json& s) { s["customers"] = 6; },
         "the file is for 6 customers, the check for 7"},
        {"the other program's file", [](json& s) { s["program"] = "seafleet"; },
         "the file comes from seafleet, the instance is a road instance (roadfleet)"},
        {"two routes merged beyond the capacity",
         [&](json& s) {
             auto& a = s["routes"][heaviest[0]];
             auto& b = s["routes"][heaviest[1]];
             // The joined list drops the closing depot of the first route and the opening depot of
             // the second: 0 3 5 0 and 0 2 0 become 0 3 5 2 0. The legs are left as they were, as
             // only the complaint about the load is looked for.
             json stops = json::array();
             for (std::size_t k = 0; k + 1 < a["stops"].size(); ++k)
                 stops.push_back(a["stops"][k]);
             for (std::size_t k = 1; k < b["stops"].size(); ++k)
                 stops.push_back(b["stops"][k]);
             a["stops"] = stops;
             // Erasing has to come last: it invalidates the reference b, whose stops are copied
             // above. The merged route keeps its place, so its number in the message is
             // heaviest[0] + 1.
             s["routes"].erase(heaviest[1]);
         },
         "route " + std::to_string(heaviest[0] + 1) + ": carries"},
        {"no routes at all", [](json& s) { s["routes"] = json::array(); },
         "the file holds no routes (status: optimal)"},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so breaches do not pile up from one case to the
        // next.
        json broken = *solution_;
        c.breakIt(broken);
        dir_->write("broken.json", broken.dump(2));
        const ProgramRun run = check(*dir_, {instance_, "7", "broken.json"});
        EXPECT_EQ(run.exitStatus, 1) << c.broken << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("violation: "), std::string::npos) << c.broken;
        // Only the expected text is looked for; an edit may cause further violations, and their
        // number is not fixed here.
        EXPECT_NE(run.out.find(c.violation), std::string::npos)
            << c.broken << ": expected \"" << c.violation << "\" in\n"
            << run.out;
    }
    // The counterpart to all the cases: the same file without an edit passes, so the verdicts
    // above come from the edits.
    EXPECT_EQ(check(*dir_, {instance_, "7", "run.json"}).exitStatus, 0) << "the unbroken file";
}

TEST_F(BrokenSolutions, VrplibBreachesAreReported) {
    ASSERT_NE(solution_, nullptr);
    const auto routes = (*solution_)["routes"];
    // Takes a route's customers without the depot at either end: stops 0 3 5 0 give {3, 5}. The
    // condition k + 1 < size also avoids subtracting from an unsigned size.
    auto nodesOf = [&](std::size_t r) {
        std::vector<int> nodes;
        for (std::size_t k = 1; k + 1 < routes[r]["stops"].size(); ++k)
            nodes.push_back(routes[r]["stops"][k]["node"]);
        return nodes;
    };
    // Writes the routes in VRPLIB form, numbered from 1: {{3, 5}} becomes the line "Route #1: 3 5"
    // followed by "Cost 1". The cost is a filler, which does no harm because the checker leaves
    // costs unchecked in this format.
    auto text = [](const std::vector<std::vector<int>>& rs) {
        std::string out;
        for (std::size_t r = 0; r < rs.size(); ++r) {
            out += "Route #" + std::to_string(r + 1) + ":";
            for (int node : rs[r])
                out += " " + std::to_string(node);
            out += "\n";
        }
        return out + "Cost 1\n";
    };
    const std::vector<std::vector<int>> good = {nodesOf(0), nodesOf(1), nodesOf(2)};
    // A pair that cannot follow each other even at the top speed: the second's
    // window closes before the first's opens.
    const json& stops = (*solution_)["routes"];
    // Node numbers start at 1 for customers, so -1 can mean that no pair was found.
    int late = -1, early = -1;
    for (const auto& route : stops) {
        for (std::size_t k = 1; k + 1 < route["stops"].size(); ++k) {
            for (const auto& other : stops) {
                for (std::size_t l = 1; l + 1 < other["stops"].size(); ++l) {
                    // Compares every customer with every other, across routes too. If one window
                    // opens at 20000 and the other closed at 15000, serving the first makes the
                    // second too late at any speed. The loops do not stop at a hit, so the last
                    // pair found is used.
                    if (other["stops"][l]["due"].get<double>() <
                        route["stops"][k]["ready"].get<double>()) {
                        late = route["stops"][k]["node"];
                        early = other["stops"][l]["node"];
                    }
                }
            }
        }
    }
    ASSERT_GE(late, 1) << "no pair of windows apart in this instance";
    std::vector<std::vector<int>> apart;
    // The pair shares a route in the impossible order, and the loop below gives each other
    // customer a route alone. All seven are then visited, in six routes, so no missing customer
    // hides the timing breach.
    apart.push_back({late, early});
    for (int node = 1; node <= 7; ++node) {
        if (node != late && node != early)
            apart.push_back({node});
    }
    std::vector<std::vector<int>> missing = good;
    missing[0].erase(missing[0].begin());
    std::vector<std::vector<int>> twice = good;
    // Appended to another route, so the customer is still served in its own route and the count
    // becomes 2.
    twice[1].push_back(good[0][0]);
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7};
    const struct {
        const char* broken;
        std::vector<std::vector<int>> routes;
        std::string violation;
    } cases[] = {
        {"a customer left out", missing,
         "customer " + std::to_string(good[0][0]) + " is not visited"},
        {"a customer served twice", twice,
         "customer " + std::to_string(good[0][0]) + " is visited 2 times"},
        {"an order no speed can keep", apart,
         "route 1, stop 2 (customer " + std::to_string(early) +
             "): at the top speed service starts"},
        {"everything on one truck", {all}, "route 1: carries"},
        {"a node outside the instance",
         {{0, 1, 2, 3, 4, 5, 6, 7}},
         "route 1, stop 1: node 0 is not a customer (1..7)"},
    };
    for (const auto& c : cases) {
        dir_->write("broken.sol", text(c.routes));
        // No fleet size is passed, so the differing numbers of routes in these cases are not
        // reported as breaches themselves.
        const ProgramRun run = check(*dir_, {instance_, "7", "broken.sol"});
        EXPECT_EQ(run.exitStatus, 1) << c.broken << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.violation), std::string::npos)
            << c.broken << ": expected \"" << c.violation << "\" in\n"
            << run.out;
    }
    dir_->write("good.sol", text(good));
    EXPECT_EQ(check(*dir_, {instance_, "7", "good.sol"}).exitStatus, 0);
    // The file has just passed without the option, so the failure comes from the fleet size alone:
    // three routes against two vehicles.
    const ProgramRun fleet = check(*dir_, {"--vehicles=2", instance_, "7", "good.sol"});
    EXPECT_EQ(fleet.exitStatus, 1);
    EXPECT_NE(fleet.out.find("3 routes, but 2 vehicles were asked for"), std::string::npos);
}

// Infeasibility is a regular result, not an error: the program ends with status 0 and writes all
// requested files, each with its own form of "nothing".
TEST(Outputs, RunWithoutSolutionStillWritesEveryFile) {
    // Six customers with narrow windows cannot share one truck (the exactness table).
    TempDir dir;
    GeneratorOptions options;
    options.seed = 7;
    options.customers = 6;
    options.minWidth = 3000;
    options.maxWidth = 8000;
    dir.write("instance.txt", roadFormat(generateInstance(options)));
    const ProgramRun run = runProgram(FLEET_ROADFLEET,
                                      {"--solution", "run.json", "--sol", "run.sol", "--timeline",
                                       "run.svg", "instance.txt", "6", "1", "60"},
                                      dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(resultsLine(dir).back(), "infeasible");
    const json solution = json::parse(readFile(dir.file("run.json")));
    EXPECT_EQ(solution["status"], "infeasible");
    // Null, not 0, since a reader could take 0 for a real cost.
    EXPECT_TRUE(solution["objective"].is_null());
    EXPECT_TRUE(solution["routes"].is_array() && solution["routes"].empty());
    // Not even a cost line is written when there are no routes.
    EXPECT_EQ(readFile(dir.file("run.sol")), "");
    // A count of 0 also says that the drawing is well-formed; a file that did not parse would give
    // -1.
    EXPECT_EQ(countInSvg(dir.file("run.svg"), "//s:g[@class='vehicle']"), 0);
    const ProgramRun verdict = check(dir, {"instance.txt", "6", "run.json"});
    // For the checker a file without routes is a violation, even though the solver reported it
    // correctly.
    EXPECT_EQ(verdict.exitStatus, 1);
    EXPECT_NE(verdict.out.find("the file holds no routes (status: infeasible)"), std::string::npos);
}

// How far the solver gets in 1 s depends on the machine, so the test fixes no outcome. It demands
// only that the files agree with each other and that any routes written are valid.
TEST(Outputs, TimeOutWritesTheBestSolutionSoFar) {
    const std::string path = FLEET_SHARED_DATA "/prplib/UK15_01.txt";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no shared instance at " << path;
    TempDir dir;
    const ProgramRun run =
        runProgram(FLEET_ROADFLEET,
                   {"--progress", "0", "--solution", "run.json", path, "15", "3", "1"}, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto line = resultsLine(dir);
    ASSERT_EQ(line.size(), 7u);
    const json solution = json::parse(readFile(dir.file("run.json")));
    // The two outputs mark an optimum differently: the results line leaves the field empty, the
    // JSON says "optimal". Other states use the same word in both.
    EXPECT_EQ(solution["status"], line[6].empty() ? "optimal" : line[6]);
    if (solution["routes"].empty()) {
        EXPECT_TRUE(solution["objective"].is_null());
    } else {
        // A solution that is merely the best so far must keep all the rules like an optimal one.
        EXPECT_EQ(check(dir, {path, "15", "run.json"}).exitStatus, 0);
    }
}

TEST(Outputs, FileThatCannotBeWrittenEndsWithStatusOne) {
    TempDir dir;
    testing::writeRoadInstance(dir, 3, 4);
    // The folder does not exist in the new directory, and the program is expected to report that,
    // not to create it.
    const ProgramRun run = runProgram(
        FLEET_ROADFLEET, {"--solution", "no/such/folder/run.json", "instance.txt", "4", "1", "60"},
        dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("Cannot write no/such/folder/run.json"), std::string::npos) << run.err;
    EXPECT_EQ(resultsLine(dir).size(), 7u) << "the results line is written first";
}

}  // namespace
}  // namespace fleet
