#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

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

enum class Outcome { Optimum, Infeasible };

struct ExactnessCase {
    const char* name;
    Fleet fleet;
    uint32_t seed;
    int customers;
    int vehicles;
    int capacity;  // 0: the generator's default
    int minWidth;  // 0: the generator's default windows
    int maxWidth;
    Outcome outcome;
    bool branches;    // the root LP is fractional without cuts
    int closing = 0;  // the depot's due time, a closing time under --depot-closes; 0: none
};

// Wide and narrow windows, roomy and tight capacities, both programs; the
// branching cases were found by running the programs, the infeasible ones are
// short of time (road, one vehicle) or of capacity (sea, one ship).
const ExactnessCase kCases[] = {
    {"RoadWideWindowsOneVehicle", Fleet::Road, 3, 7, 1, 0, 0, 0, Outcome::Optimum, false},
    {"RoadWideWindowsTwoVehicles", Fleet::Road, 6, 7, 2, 0, 0, 0, Outcome::Optimum, false},
    {"RoadNarrowWindows", Fleet::Road, 9, 7, 2, 0, 3000, 8000, Outcome::Optimum, false},
    {"RoadNarrowWindowsBranching", Fleet::Road, 5, 7, 2, 0, 3000, 8000, Outcome::Optimum, true},
    {"RoadNarrowWindowsNoSingleRoute", Fleet::Road, 7, 6, 1, 0, 3000, 8000, Outcome::Infeasible,
     false},
    {"RoadTightCapacityBranching", Fleet::Road, 4, 7, 3, 1500, 3000, 8000, Outcome::Optimum, true},
    {"RoadTightCapacityThreeVehicles", Fleet::Road, 5, 7, 3, 1500, 3000, 8000, Outcome::Optimum,
     true},
    {"RoadTightCapacitySpareVehicle", Fleet::Road, 10, 7, 4, 1500, 3000, 8000, Outcome::Optimum,
     true},
    {"SeaDefaultBranching", Fleet::Sea, 4, 6, 2, 0, 0, 0, Outcome::Optimum, true},
    {"SeaDefaultOneShip", Fleet::Sea, 1, 7, 1, 0, 0, 0, Outcome::Optimum, false},
    {"SeaNarrowWindowsBranching", Fleet::Sea, 8, 7, 2, 0, 60, 150, Outcome::Optimum, true},
    {"SeaTightCapacityBranching", Fleet::Sea, 12, 7, 3, 25, 60, 150, Outcome::Optimum, true},
    {"SeaTightCapacityOneShip", Fleet::Sea, 1, 6, 1, 25, 60, 150, Outcome::Infeasible, false},
    // A closing time that changes the optimum (of 120.96 without it, and
    // 799.58 at sea), and one that no pair of routes meets.
    {"RoadDepotClosesEarly", Fleet::Road, 6, 7, 2, 0, 0, 0, Outcome::Optimum, false, 16000},
    {"RoadDepotClosesTooEarly", Fleet::Road, 6, 7, 2, 0, 0, 0, Outcome::Infeasible, false, 12000},
    {"SeaDepotClosesEarly", Fleet::Sea, 4, 6, 2, 0, 0, 0, Outcome::Optimum, false, 360},
};

GeneratorOptions optionsOf(const ExactnessCase& c) {
    return testing::generatedCaseOptions(c.fleet, c.seed, c.customers, c.capacity, c.minWidth,
                                         c.maxWidth);
}

// The SCIP log a run left in its folder.
std::string scipLogIn(const TempDir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename().string().rfind("scip_details", 0) == 0)
            return testing::readFile(entry.path());
    }
    return "";
}

class Exactness : public ::testing::TestWithParam<ExactnessCase> {};

TEST_P(Exactness, ProgramOptimumEqualsTheEnumeratedSetPartitioning) {
    const ExactnessCase& c = GetParam();
    const bool road = c.fleet == Fleet::Road;
    const ProgramVariant variant = road ? roadfleetVariant() : seafleetVariant();
    GeneratedInstance generated = generateInstance(optionsOf(c));
    if (c.closing > 0)
        generated.dueTime[0] = c.closing;
    TempDir dir;
    dir.write("instance.txt", road ? roadFormat(generated) : maritimeFormat(generated));

    InstanceData data = prepareInstanceData(c.customers + 1);
    ASSERT_TRUE(variant.readInstance(dir.file("instance.txt").string(),
                                     variant.readerNodeCount(c.customers), data));
    data.depotDueBinds = c.closing > 0;
    const RouteEnumeration routes = RouteEnumerator(data, c.customers, variant).run();
    EXPECT_EQ(routes.unpriced, 0);
    const std::optional<double> check =
        setPartitioningOptimum(routes, c.customers, FleetSize::exactly(c.vehicles));
    ASSERT_EQ(check.has_value(), c.outcome == Outcome::Optimum) << "the table is out of date";
    if (c.closing > 0) {
        // The closing time binds: without it the optimum is lower, or exists.
        data.depotDueBinds = false;
        const std::optional<double> open =
            setPartitioningOptimum(RouteEnumerator(data, c.customers, variant).run(), c.customers,
                                   FleetSize::exactly(c.vehicles));
        ASSERT_TRUE(open.has_value()) << "the table is out of date";
        if (check) {
            EXPECT_GT(*check, *open * (1.0 + 1e-6)) << "the table is out of date";
        }
    }

    // Both searches, with the master's cuts and without, each run in a folder
    // of its own for its results file.
    // With smoothed duals too, from the first calls on (bound tables from the
    // first label give each node its centre early), and with ng-routes that
    // remember two customers, whose columns may repeat one.
    // And on 2 and 4 threads, every search split from the first call on: the
    // optimum and the status are those of one thread.
    struct Setting {
        const char* method;
        const char* cuts;
        const char* tuning;  // a settings file, or none
        const char* threads = "1";
    };
    // And with route enumeration, after arc fixing or alone, at whatever root gap.
    // (Files this small run without smoothing and the construction's steps
    // by default, so the rows that want them switch them on at every size.)
    const char* const smoothed =
        "fleet/stabilise/on = 1\nfleet/stabilise/fromcustomers = 0\n"
        "fleet/construction/refinefromcustomers = 0\nfleet/bounds/buildafter = 0\n";
    // The LP's own duals throughout, and the plain construction; and smoothed
    // rounds that give up after a few labels, a mispricing nearly every time.
    const char* const plain = "fleet/stabilise/on = 0\nfleet/construction/refinements = 0\n";
    const char* const smoothedGivingUp =
        "fleet/stabilise/labels = 30\nfleet/stabilise/fromcustomers = 0\n"
        "fleet/bounds/buildafter = 0\n";
    const char* const ng = "fleet/search/ngsize = 2\n";
    const char* const atAnyGap =
        "fleet/fixing/on = 1\nfleet/fixing/gap = 1e20\nfleet/enumerate/gap = 1e20\n";
    const char* const enumerationAtAnyGap = "fleet/fixing/on = 0\nfleet/enumerate/gap = 1e20\n";
    const char* const split = "fleet/threads/splitlabels = 0\n";
    // Bound probes at every call, at the factor the tables find best, their
    // searches mostly stopped by the label limit: their bounds must never cut
    // the optimum off. And at the LP's duals, split on two threads.
    const char* const probes =
        "fleet/rounds/probeevery = 1\nfleet/rounds/probeafter = 0\nfleet/rounds/probelabels = "
        "40\nfleet/rounds/probesteps = 5\n";
    const char* const probesSplit =
        "fleet/rounds/probeevery = 1\nfleet/rounds/probeafter = 0\nfleet/rounds/probelabels = 200\n"
        "fleet/rounds/probesteps = 0\nfleet/threads/splitlabels = 0\n";
    // Smoothed towards the probes' scaled duals as well: a centre that is
    // not the LP's duals must not cut the optimum off either.
    const char* const probeCentre =
        "fleet/stabilise/on = 1\nfleet/stabilise/probecentre = 1\n"
        "fleet/stabilise/fromcustomers = 0\nfleet/bounds/buildafter = 0\n"
        "fleet/rounds/probeevery = 1\nfleet/rounds/probeafter = 0\nfleet/rounds/probelabels = "
        "40\n";
    const char* const atAnyGapSplit =
        "fleet/fixing/on = 1\nfleet/fixing/gap = 1e20\n"
        "fleet/enumerate/gap = 1e20\nfleet/threads/splitlabels = 0\n";
    for (const Setting setting : {Setting{"bounded", "all", nullptr},
                                  Setting{"bounded", "none", nullptr},
                                  Setting{"basic", "all", nullptr},
                                  Setting{"basic", "none", nullptr},
                                  Setting{"bounded", "all", smoothed},
                                  Setting{"bounded", "none", smoothed},
                                  Setting{"bounded", "all", ng},
                                  Setting{"bounded", "none", ng},
                                  Setting{"bounded", "all", atAnyGap},
                                  Setting{"bounded", "none", atAnyGap},
                                  Setting{"bounded", "none", enumerationAtAnyGap},
                                  Setting{"bounded", "all", split, "2"},
                                  Setting{"bounded", "none", split, "4"},
                                  Setting{"basic", "none", split, "2"},
                                  Setting{"bounded", "none", atAnyGapSplit, "4"},
                                  Setting{"bounded", "all", probes},
                                  Setting{"bounded", "none", probes},
                                  Setting{"bounded", "none", probesSplit, "2"},
                                  Setting{"bounded", "all", probeCentre},
                                  Setting{"bounded", "all", plain},
                                  Setting{"bounded", "none", smoothedGivingUp}}) {
        SCOPED_TRACE(std::string(setting.method) + " search, cuts " + setting.cuts +
                     (setting.tuning != nullptr ? std::string(", settings ") + setting.tuning
                                                : std::string()) +
                     ", threads " + setting.threads);
        TempDir runDir;
        runDir.write("instance.txt", testing::readFile(dir.file("instance.txt")));
        std::vector<std::string> options = {"--search",   setting.method, "--cuts",
                                            setting.cuts, "--threads",    setting.threads};
        if (c.closing > 0)
            options.push_back("--depot-closes");
        if (setting.tuning != nullptr) {
            runDir.write("tuning.set", setting.tuning);
            options.insert(options.end(), {"--set", "tuning.set"});
        }
        const ReportedRun run =
            runSolver(road ? FLEET_ROADFLEET : FLEET_SEAFLEET, variant.resultsFilePrefix,
                      "instance.txt", c.customers, c.vehicles, 120, runDir, options);
        ASSERT_EQ(run.exitStatus, 0) << run.out;
        ASSERT_EQ(run.fields.size(), 7u) << run.out;
        const std::string& objective = run.fields[4];
        const std::string& gap = run.fields[5];
        const std::string& info = run.fields[6];
        if (c.outcome == Outcome::Infeasible) {
            EXPECT_EQ(info, "infeasible");
            EXPECT_EQ(objective, road ? "infeas" : "1e+20");
            continue;
        }
        EXPECT_EQ(info, "");
        EXPECT_EQ(gap, road ? "0.0" : "0");
        EXPECT_NEAR(std::stod(objective), *check, 5e-6 * *check);
        EXPECT_NEAR(run.primalBound, *check, 1e-9 * *check) << run.out;
        if (c.branches && std::string(setting.cuts) == "none") {
            EXPECT_GT(run.nodes, 1) << "the root LP was integral";
        }
        // Where the tree starts, the root has left a gap to close.
        const bool enumerates = setting.tuning == atAnyGap || setting.tuning == enumerationAtAnyGap;
        if (c.branches && std::string(setting.cuts) == "none" && enumerates) {
            const std::string log = scipLogIn(runDir);
            EXPECT_EQ(log.find("arc fixing: ") != std::string::npos, setting.tuning == atAnyGap)
                << log;
            EXPECT_TRUE(std::regex_search(log, std::regex("route enumeration: [^\n]*, complete, ")))
                << log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SmallInstances, Exactness, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RealInstance, ShortTimeLimitEndsWithAWellFormedResultsLine) {
    const std::string path = FLEET_SHARED_DATA "/prplib/UK15_01.txt";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no shared instance at " << path;
    TempDir dir;
    const ReportedRun run =
        runSolver(FLEET_ROADFLEET, roadfleetVariant().resultsFilePrefix, path, 15, 3, 1, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.out;
    ASSERT_EQ(run.fields.size(), 7u) << run.out;
    EXPECT_EQ(run.fields[0], "15");
    EXPECT_EQ(run.fields[1], "3");
    EXPECT_EQ(run.fields[2], path);
    const std::regex number(R"(-?[0-9.]+(e[+-][0-9]+)?)");
    for (int k : {3, 4, 5})
        EXPECT_TRUE(std::regex_match(run.fields[k], number)) << run.fields[k];
    // A second of pricing does not settle 15 customers here, but a faster
    // machine may; either way the line tells which.
    if (run.fields[6] == "time out") {
        EXPECT_GT(std::stod(run.fields[5]), 0.0);
    } else {
        EXPECT_EQ(run.fields[6], "");
        EXPECT_EQ(run.fields[5], "0.0");
    }
}

}  // namespace
}  // namespace fleet
