#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/MalformedInstances.h"
#include "support/RunProgram.h"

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
