#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/MalformedInstances.h"
#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

using testing::MalformedInstance;
using testing::ProgramRun;
using testing::runProgram;
using testing::splitLines;
using testing::TempDir;

class MalformedFile : public ::testing::TestWithParam<MalformedInstance> {};

TEST_P(MalformedFile, ProgramStopsBeforeSolvingWithTheReadersMessage) {
    const MalformedInstance& c = GetParam();
    TempDir dir;
    dir.write("instance.txt", c.text);
    const ProgramRun run =
        runProgram(c.road ? FLEET_ROADFLEET : FLEET_SEAFLEET,
                   {"instance.txt", std::to_string(c.customers), "1", "10"}, dir.path());
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    // The message comes first; a sanitizer build may add its own report after it.
    const std::string message = "Unreadable instance file instance.txt: " + c.message + "\n";
    EXPECT_EQ(run.err.substr(0, message.size()), message) << run.err;
    EXPECT_EQ(run.out.find("Start Branch-and-Price"), std::string::npos) << run.out;
    EXPECT_TRUE(dir.filesStartingWith("scip_details_").empty());
    EXPECT_TRUE(dir.filesStartingWith("Branch-and-Price-").empty()) << "not even a header";
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedFile, ::testing::ValuesIn(testing::malformedInstances()),
                         [](const auto& info) { return std::string(info.param.name); });

// A path that names no file is refused before anything is read from it: a
// directory would read as an empty file, a device as one without end.
TEST(PathWithoutInstance, IsNamedForWhatItIs) {
    const struct {
        const char* program;
        const char* path;  // "." is the run's own folder
        std::string message;
    } cases[] = {
        {FLEET_ROADFLEET, ".", "Unreadable instance file .: a directory, not an instance file\n"},
        {FLEET_SEAFLEET, ".", "Unreadable instance file .: a directory, not an instance file\n"},
        {FLEET_ROADFLEET, "/dev/zero",
         "Unreadable instance file /dev/zero: a device, not an instance file\n"},
        {FLEET_SEAFLEET, "/dev/zero",
         "Unreadable instance file /dev/zero: a device, not an instance file\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const ProgramRun run = runProgram(c.program, {c.path, "5", "1", "10"}, dir.path());
        EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.path << ": nothing left behind";
        // The checker reads instances with the same readers.
        dir.write("s.json", "{}");
        const ProgramRun check = runProgram(FLEET_CHECK, {c.path, "5", "s.json"}, dir.path());
        EXPECT_EQ(check.exitStatus, 2) << check.out << check.err;
        EXPECT_EQ(check.err.substr(0, c.message.size()), c.message) << check.err;
    }
}

// A capacity up to the largest 32-bit number is an instance like any other:
// one that no route can fill solves as with a capacity of the total demand.
TEST(LargeCapacity, SolvesAsACapacityThatNoRouteFills) {
    for (const bool road : {true, false}) {
        // Eight customers: enough that the searches build their demand tables.
        GeneratorOptions options = road ? GeneratorOptions{} : maritimeOptions(11, 8);
        options.seed = 11;
        options.customers = 8;
        GeneratedInstance instance = generateInstance(options);
        int total = 0;
        for (std::size_t k = 1; k < instance.demand.size(); ++k)
            total += instance.demand[k];
        std::vector<std::string> objectives;
        for (const int capacity : {total, 2147482011, 2147483647}) {
            SCOPED_TRACE(std::string(road ? "road" : "sea") + ", capacity " +
                         std::to_string(capacity));
            instance.capacity = capacity;
            TempDir dir;
            dir.write("instance.txt", road ? roadFormat(instance) : maritimeFormat(instance));
            const ProgramRun run = runProgram(road ? FLEET_ROADFLEET : FLEET_SEAFLEET,
                                              {"instance.txt", "8", "2", "60"}, dir.path());
            EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
            const auto results = dir.filesStartingWith("Branch-and-Price-");
            ASSERT_EQ(results.size(), 1u) << run.err;
            const auto lines = splitLines(testing::readFile(dir.file(results[0])));
            ASSERT_EQ(lines.size(), 2u);
            const auto fields = testing::splitTabs(lines[1]);
            ASSERT_EQ(fields.size(), 7u);
            EXPECT_EQ(fields[6], "") << "a proven optimum";
            objectives.push_back(fields[4]);
        }
        EXPECT_EQ(objectives[1], objectives[0]);
        EXPECT_EQ(objectives[2], objectives[0]);
    }
}

// The first customers of a larger file: a solved run, not the misread
// "infeasible" of a reader that took matrix rows for node lines.
TEST(FirstCustomers, RoadfleetSolvesTheFrontOfUK10_01) {
    const std::string instance = std::string(FLEET_SHARED_DATA) + "/prplib/UK10_01.txt";
    if (!std::filesystem::exists(instance))
        GTEST_SKIP() << "benchmark instance not found: " << instance;
    TempDir dir;
    const ProgramRun run = runProgram(FLEET_ROADFLEET, {instance, "3", "1", "10"}, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto results = dir.filesStartingWith("Branch-and-Price-PRP-results-date-");
    ASSERT_EQ(results.size(), 1u);
    const auto lines = splitLines(testing::readFile(dir.file(results[0])));
    ASSERT_EQ(lines.size(), 2u);
    const auto fields = testing::splitTabs(lines[1]);
    ASSERT_EQ(fields.size(), 7u) << lines[1];
    EXPECT_EQ(fields[0], "3");
    EXPECT_NE(fields[4], "infeas");
    EXPECT_EQ(fields[6], "") << "a proven optimum";
}

}  // namespace
}  // namespace fleet
