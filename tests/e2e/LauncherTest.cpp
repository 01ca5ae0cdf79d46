#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/RunProgram.h"

namespace fleet {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::splitLines;
using testing::splitTabs;
using testing::TempDir;

const std::string kPublish = FLEET_SOURCE_DIR "/tools/publish-program";

// The launchers in bin/ come from tools/publish-program; here it publishes the
// build's programs into a folder of the test's own.
class Launcher : public ::testing::Test {
  protected:
    std::string publish(const std::string& program) {
        const ProgramRun run = runProgram(kPublish, {program, "bin"}, dir.path());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return (dir.path() / "bin" / std::filesystem::path(program).filename()).string();
    }
    TempDir dir;
};

TEST_F(Launcher, PassesArgumentsExitStatusAndItsOwnName) {
    const std::string roadfleet = publish(FLEET_ROADFLEET);

    const ProgramRun usage = runProgram(roadfleet, {}, dir.path());
    EXPECT_EQ(usage.exitStatus, 2);
    EXPECT_EQ(usage.err.rfind("usage: " + roadfleet + " [OPTIONS] INSTANCE", 0), 0u) << usage.err;

    // A path with a blank and a tab reaches the program as one argument.
    const std::string path = "road 8\t.txt";
    dir.write(path, testing::readFile(FLEET_SOURCE_DIR "/examples/road-8.txt"));
    const ProgramRun run = runProgram(roadfleet, {path, "8", "2", "60"}, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto results = dir.filesStartingWith("Branch-and-Price-PRP-results-date-");
    ASSERT_EQ(results.size(), 1u);
    const auto lines = splitLines(testing::readFile(dir.file(results[0])));
    ASSERT_EQ(lines.size(), 2u);
    // The tab in the path is written escaped, as in any run.
    const auto fields = splitTabs(lines[1]);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[2], "road 8\\t.txt");
}

TEST_F(Launcher, SetsTheMpiSettingsButKeepsTheCallers) {
    // Published `env` prints the environment that a program gets.
    const std::string env = publish("/usr/bin/env");
    const ProgramRun run = runProgram("env",
                                      {"-u", "OMPI_MCA_pml", "-u", "UCX_MEM_EVENTS", "-u",
                                       "OMPI_MCA_memory", "OMPI_MCA_btl=tcp,self", env},
                                      dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = splitLines(run.out);
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("OMPI_MCA_pml=ob1")) << run.out;
    EXPECT_TRUE(has("UCX_MEM_EVENTS=no")) << run.out;
    EXPECT_TRUE(has("OMPI_MCA_memory=^patcher")) << run.out;
    EXPECT_TRUE(has("OMPI_MCA_btl=tcp,self")) << run.out;
}

}  // namespace
}  // namespace fleet
