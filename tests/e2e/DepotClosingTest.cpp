// The depot's closing time as a user meets it: a JSON instance's depot window
// binds, a benchmark file's only under --depot-closes, a closing time that no
// route meets makes the run infeasible, and fleet-check refuses a route that
// is back late.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ExactnessCheck.h"
#include "instance/JsonInstance.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

using nlohmann::json;
using testing::ProgramRun;
using testing::readFile;
using testing::ReportedRun;
using testing::RouteEnumerator;
using testing::runProgram;
using testing::runSolver;
using testing::setPartitioningOptimum;
using testing::TempDir;

const std::string kExamples = std::string(FLEET_SOURCE_DIR) + "/examples/";

// A bundled JSON example with its depot's due time replaced.
std::string withDepotDue(const std::string& example, double due) {
    json instance = json::parse(readFile(kExamples + example));
    instance["depot"]["due"] = due;
    return instance.dump(2);
}

struct ClosingExample {
    const char* name;
    bool road;
    const char* example;
    int customers;
    int vehicles;
    double closing;  // early enough to change the optimum
};

const ClosingExample kClosingExamples[] = {
    // The Hull route that waits for Hornsea has to hurry home.
    {"RoadHull", true, "road-hull-8.json", 8, 2, 20000},
    // Both ships sail their ends and their ways back faster.
    {"SeaSix", false, "sea-6.json", 6, 2, 365},
};

class EarlyClosing : public ::testing::TestWithParam<ClosingExample> {};

// A closing time that binds: a dearer optimum, the one of the set
// partitioning over every enumerated route, with every route back in time,
// some of them priced where they are back just in time; fleet-check finds no
// fault.
TEST_P(EarlyClosing, ChangesTheOptimumToTheEnumeratedOneAndEveryRouteIsBackInTime) {
    const ClosingExample& c = GetParam();
    const ProgramVariant variant = c.road ? roadfleetVariant() : seafleetVariant();
    const std::string program = c.road ? FLEET_ROADFLEET : FLEET_SEAFLEET;
    TempDir open, closed;
    const ReportedRun before = runSolver(program, variant.resultsFilePrefix, kExamples + c.example,
                                         c.customers, c.vehicles, 120, open);
    ASSERT_EQ(before.exitStatus, 0) << before.out;
    closed.write("instance.json", withDepotDue(c.example, c.closing));
    const ReportedRun run =
        runSolver(program, variant.resultsFilePrefix, "instance.json", c.customers, c.vehicles, 120,
                  closed, {"--progress", "0", "--solution", "run.json"});
    ASSERT_EQ(run.exitStatus, 0) << run.out;
    ASSERT_EQ(run.fields.size(), 7u) << run.out;
    EXPECT_EQ(run.fields[6], "") << "a proven optimum";
    EXPECT_GT(run.primalBound, before.primalBound * (1.0 + 1e-6));

    InstanceData data;
    ASSERT_TRUE(readJsonInstance(closed.file("instance.json").string(), c.customers,
                                 variant.vehicleKind(), data));
    const std::optional<double> optimum =
        setPartitioningOptimum(RouteEnumerator(data, c.customers, variant).run(), c.customers,
                               FleetSize::exactly(c.vehicles));
    ASSERT_TRUE(optimum.has_value());
    EXPECT_NEAR(run.primalBound, *optimum, 1e-9 * *optimum);

    const json solution = json::parse(readFile(closed.file("run.json")));
    EXPECT_EQ(solution["depot"]["due"], c.closing);
    int hurried = 0;
    for (const json& route : solution["routes"]) {
        EXPECT_LE(route["return_time"].get<double>(), c.closing + 1e-6) << route["column"];
        hurried += route["cost_schedule"] == "closing time";
    }
    EXPECT_GT(hurried, 0);
    const ProgramRun check = runProgram(
        FLEET_CHECK, {"instance.json", std::to_string(c.customers), "run.json"}, closed.path());
    EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("fleet-check: no violations"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Examples, EarlyClosing, ::testing::ValuesIn(kClosingExamples),
                         [](const auto& info) { return std::string(info.param.name); });

// The returns of a JSON solution file.
std::vector<double> returnTimes(const TempDir& dir, const std::string& file) {
    std::vector<double> times;
    const json solution = json::parse(readFile(dir.file(file)));
    for (const json& route : solution["routes"])
        times.push_back(route["return_time"].get<double>());
    return times;
}

// A benchmark file keeps its reading: its depot's due time binds only under
// --depot-closes, and fleet-check takes the same option to check a run made
// with it; told that the depot closes, it refuses the open run's late route.
TEST(DepotCloses, BindsABenchmarkFilesDepotDueTimeOnlyWhenAsked) {
    constexpr int kCustomers = 7;
    constexpr double kClosing = 16000;
    GeneratorOptions options;
    options.seed = 6;
    options.customers = kCustomers;
    GeneratedInstance generated = generateInstance(options);
    generated.dueTime[0] = static_cast<int32_t>(kClosing);
    TempDir open, closed;
    for (const TempDir* dir : {&open, &closed})
        dir->write("instance.txt", roadFormat(generated));
    const std::string prefix = roadfleetVariant().resultsFilePrefix;
    const std::vector<std::string> files = {"--progress", "0",     "--solution",
                                            "run.json",   "--sol", "run.sol"};
    std::vector<std::string> closing = files;
    closing.push_back("--depot-closes");
    const ReportedRun before =
        runSolver(FLEET_ROADFLEET, prefix, "instance.txt", kCustomers, 2, 120, open, files);
    const ReportedRun after =
        runSolver(FLEET_ROADFLEET, prefix, "instance.txt", kCustomers, 2, 120, closed, closing);
    ASSERT_EQ(before.exitStatus, 0) << before.out;
    ASSERT_EQ(after.exitStatus, 0) << after.out;
    EXPECT_GT(after.primalBound, before.primalBound * (1.0 + 1e-6));

    bool late = false;
    for (const double t : returnTimes(open, "run.json"))
        late = late || t > kClosing;
    EXPECT_TRUE(late) << "the open run's routes all return in time";
    for (const double t : returnTimes(closed, "run.json"))
        EXPECT_LE(t, kClosing + 1e-6);

    struct Check {
        const TempDir* dir;
        const char* file;
        bool closes;
        int exitStatus;
        const char* refusal;  // of the late route
    };
    const char* const lateBack =
        "back at the depot: arrives at 20812.5337, after the depot closes "
        "at 16000";
    const char* const lateAtTopSpeed =
        "at the top speed it is back at the depot at 19344.8 at the "
        "earliest, after the depot closes at 16000";
    for (const Check& k :
         {Check{&open, "run.json", false, 0, nullptr}, Check{&open, "run.sol", false, 0, nullptr},
          Check{&closed, "run.json", true, 0, nullptr}, Check{&closed, "run.sol", true, 0, nullptr},
          Check{&closed, "run.json", false, 0, nullptr},
          Check{&open, "run.json", true, 1, lateBack},
          Check{&open, "run.sol", true, 1, lateAtTopSpeed}}) {
        std::vector<std::string> args = {"instance.txt", std::to_string(kCustomers), k.file};
        if (k.closes)
            args.insert(args.begin(), "--depot-closes");
        const ProgramRun check = runProgram(FLEET_CHECK, args, k.dir->path());
        EXPECT_EQ(check.exitStatus, k.exitStatus) << check.out << check.err;
        if (k.refusal != nullptr) {
            EXPECT_NE(check.out.find(k.refusal), std::string::npos) << check.out;
        }
    }
}

// A closing time that leaves some customer no route: an infeasible run as
// any other (exit status 0, the results line and the solution say so), with
// the customers named on standard error.
TEST(DepotCloses, AClosingTimeNoRouteMeetsMakesAnInfeasibleRun) {
    struct Case {
        bool road;
        const char* example;
        int customers;
        double closing;
        const char* objective;  // as the results line writes it
        const char* message;
    };
    for (const Case& c :
         {Case{true, "road-hull-8.json", 8, 5000, "infeas",
               "roadfleet: no route can serve customers 1 (POC), 3 (SEL), 5 (HAX), 6 (BEV), 7 "
               "(HOR), 8 (GOO) and be back by the "
               "depot's closing time 5000: the run is infeasible\n"},
          Case{false, "sea-6.json", 6, 340, "1e+20",
               "seafleet: no route can serve customer 6 and be back by the depot's closing time "
               "340: the run is infeasible\n"}}) {
        SCOPED_TRACE(c.example);
        TempDir dir;
        dir.write("instance.json", withDepotDue(c.example, c.closing));
        const ProgramRun run = runProgram(c.road ? FLEET_ROADFLEET : FLEET_SEAFLEET,
                                          {"--progress", "0", "--solution", "run.json",
                                           "instance.json", std::to_string(c.customers), "2", "60"},
                                          dir.path());
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        // The first line (a sanitizer build may add its summary after it).
        const std::string message = c.message;
        EXPECT_EQ(run.err.substr(0, message.size()), message) << run.err;
        ASSERT_EQ(dir.filesStartingWith("Branch-and-Price-").size(), 1u);
        const auto line = testing::resultsLine(dir);
        ASSERT_EQ(line.size(), 7u);
        EXPECT_EQ(line[4], c.objective);
        EXPECT_EQ(line[6], "infeasible");
        const json solution = json::parse(readFile(dir.file("run.json")));
        EXPECT_EQ(solution["status"], "infeasible");
        EXPECT_TRUE(solution["routes"].empty());
    }
}

}  // namespace
}  // namespace fleet
