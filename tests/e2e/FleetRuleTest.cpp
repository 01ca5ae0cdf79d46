// --fleet at-most and --fleet smallest against the enumeration oracle.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/ExactnessCheck.h"
#include "support/GeneratedCase.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

using testing::ReportedRun;
using testing::RouteEnumeration;
using testing::RouteEnumerator;
using testing::runSolver;
using testing::setPartitioningOptimum;
using testing::TempDir;

struct FleetCase {
    const char* name;
    Fleet fleet;
    uint32_t seed;
    int customers;
    int vehicles;
    int capacity;  // 0: the generator's default
    int minWidth;  // 0: the generator's default windows
    int maxWidth;
};

struct Prepared {
    std::string instance;  // the file in `dir`
    InstanceData data;
    RouteEnumeration routes;
};

Prepared prepare(const FleetCase& c, const TempDir& dir) {
    const GeneratorOptions options = testing::generatedCaseOptions(
        c.fleet, c.seed, c.customers, c.capacity, c.minWidth, c.maxWidth);
    const bool road = c.fleet == Fleet::Road;
    const GeneratedInstance generated = generateInstance(options);
    dir.write("instance.txt", road ? roadFormat(generated) : maritimeFormat(generated));
    const ProgramVariant variant = road ? roadfleetVariant() : seafleetVariant();
    Prepared p{dir.file("instance.txt").string(), prepareInstanceData(c.customers + 1), {}};
    EXPECT_TRUE(variant.readInstance(p.instance, variant.readerNodeCount(c.customers), p.data));
    p.routes = RouteEnumerator(p.data, c.customers, variant).run();
    return p;
}

const char* programOf(const FleetCase& c) {
    return c.fleet == Fleet::Road ? FLEET_ROADFLEET : FLEET_SEAFLEET;
}
const char* resultsPrefixOf(const FleetCase& c) {
    return (c.fleet == Fleet::Road ? roadfleetVariant() : seafleetVariant()).resultsFilePrefix;
}

// More vehicles than the cheapest solution uses: with exactly v routes the
// optimum is dearer than with fewer.
const FleetCase kSpareVehicles[] = {
    {"RoadWideWindows", Fleet::Road, 6, 7, 4, 0, 0, 0},
    {"RoadTightCapacity", Fleet::Road, 10, 7, 5, 1500, 3000, 8000},
    {"SeaDefault", Fleet::Sea, 4, 6, 4, 0, 0, 0},
};

class AtMost : public ::testing::TestWithParam<FleetCase> {};

TEST_P(AtMost, OptimumIsTheCheapestOfEveryFleetUpToV) {
    const FleetCase& c = GetParam();
    TempDir dir;
    const Prepared p = prepare(c, dir);
    const auto exact =
        setPartitioningOptimum(p.routes, c.customers, FleetSize::exactly(c.vehicles));
    const auto atMost =
        setPartitioningOptimum(p.routes, c.customers, FleetSize::atMost(c.vehicles));
    ASSERT_TRUE(atMost);
    ASSERT_TRUE(!exact || *atMost < *exact - 1e-6) << "the table is out of date";

    for (const char* cuts : {"all", "none"}) {
        SCOPED_TRACE(std::string("cuts ") + cuts);
        TempDir runDir;
        runDir.write("instance.txt", testing::readFile(p.instance));
        const ReportedRun run = runSolver(
            programOf(c), resultsPrefixOf(c), "instance.txt", c.customers, c.vehicles, 120, runDir,
            {"--fleet", "at-most", "--cuts", cuts, "--solution", "run.json"});
        ASSERT_EQ(run.exitStatus, 0) << run.out;
        ASSERT_EQ(run.fields.size(), 7u) << run.out;
        EXPECT_EQ(run.fields[1], std::to_string(c.vehicles));
        EXPECT_EQ(run.fields[6], "");
        EXPECT_NEAR(run.primalBound, *atMost, 1e-9 * *atMost) << run.out;
        const auto solution = nlohmann::json::parse(testing::readFile(runDir.file("run.json")));
        EXPECT_EQ(solution["fleet"], "at-most");
        EXPECT_LT(solution["routes"].size(), static_cast<std::size_t>(c.vehicles));
        const testing::ProgramRun check = testing::runProgram(
            FLEET_CHECK, {"instance.txt", std::to_string(c.customers), "run.json"}, runDir.path());
        EXPECT_EQ(check.exitStatus, 0) << check.out;
    }
}

INSTANTIATE_TEST_SUITE_P(SmallInstances, AtMost, ::testing::ValuesIn(kSpareVehicles),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows too narrow for one route where the capacity would allow it: the
// smallest fleet with a solution lies above the demand bound, and the run
// finds it by trying each fleet from that bound up.
TEST(Smallest, FindsTheFewestRoutesAboveTheDemandBound) {
    const FleetCase c{"RoadNarrowWindows", Fleet::Road, 7, 6, 6, 0, 3000, 8000};
    TempDir dir;
    const Prepared p = prepare(c, dir);
    const int bound = fleetDemandBound(p.data.customers, c.customers, p.data.vehicleCapacity);
    int smallest = bound;
    std::optional<double> optimum;
    while (!(optimum = setPartitioningOptimum(p.routes, c.customers, FleetSize::exactly(smallest))))
        ++smallest;
    ASSERT_GT(smallest, bound) << "the case is out of date";

    const ReportedRun run = runSolver(programOf(c), resultsPrefixOf(c), p.instance, c.customers,
                                      c.vehicles, 120, dir, {"--fleet", "smallest"});
    ASSERT_EQ(run.exitStatus, 0) << run.out;
    ASSERT_EQ(run.fields.size(), 7u) << run.out;
    EXPECT_EQ(run.fields[1], std::to_string(smallest)) << "the results line's vehicle count";
    EXPECT_EQ(run.fields[6], "");
    // The output holds each try's summary; the results line holds the last one's.
    EXPECT_NEAR(std::stod(run.fields[4]), *optimum, 5e-6 * *optimum) << run.out;
    // Every fleet tried has its banner and its SCIP log.
    EXPECT_EQ(dir.filesStartingWith("scip_details_").size(),
              static_cast<std::size_t>(smallest - bound + 1));

    // Below the smallest fleet the run ends infeasible at VEHICLES.
    TempDir fewer;
    const ReportedRun capped = runSolver(programOf(c), resultsPrefixOf(c), p.instance, c.customers,
                                         smallest - 1, 120, fewer, {"--fleet", "smallest"});
    ASSERT_EQ(capped.fields.size(), 7u) << capped.out;
    EXPECT_EQ(capped.fields[1], std::to_string(smallest - 1));
    EXPECT_EQ(capped.fields[6], "infeasible");
}

// A fleet whose capacity falls short of the customers' demand: infeasible at
// once, with the reason on standard error. 50 ports on 5 ships used to spend
// the whole time limit in Farkas pricing and end "time out" without a word.
TEST(ShortFleet, TooLittleCapacityForTheDemandIsInfeasibleAtOnce) {
    struct Case {
        bool road;
        const char* file;
        int customers;
        int vehicles;
        const char* fleetRule;
        const char* message;
    };
    for (const Case& c : {Case{true, "/examples/road-8.txt", 8, 1, "exact",
                               "roadfleet: 1 vehicle of capacity 3650 cannot carry the customers' "
                               "demand of 3663: the run is infeasible\n"},
                          Case{false, "/bench/instances/sea-50-7.txt", 50, 5, "exact",
                               "seafleet: 5 vehicles of capacity 40 cannot carry the customers' "
                               "demand of 353: the run is infeasible\n"},
                          Case{false, "/bench/instances/sea-50-7.txt", 50, 8, "at-most",
                               "seafleet: 8 vehicles of capacity 40 cannot carry the customers' "
                               "demand of 353: the run is infeasible\n"}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.fleetRule);
        TempDir dir;
        const testing::ProgramRun run = testing::runProgram(
            c.road ? FLEET_ROADFLEET : FLEET_SEAFLEET,
            {"--progress", "0", "--fleet", c.fleetRule, FLEET_SOURCE_DIR + std::string(c.file),
             std::to_string(c.customers), std::to_string(c.vehicles), "60"},
            dir.path());
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        const std::string message = c.message;
        EXPECT_EQ(run.err.substr(0, message.size()), message) << run.err;
        ASSERT_EQ(dir.filesStartingWith("Branch-and-Price-").size(), 1u);
        const auto line = testing::resultsLine(dir);
        ASSERT_EQ(line.size(), 7u);
        EXPECT_EQ(line[6], "infeasible");
    }
}

}  // namespace
}  // namespace fleet
