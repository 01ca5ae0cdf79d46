#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
    EXPECT_TRUE(has("UCX_DEBUG_SIGNO=0")) << run.out;
    EXPECT_TRUE(has("OMPI_MCA_btl=tcp,self")) << run.out;
}

// Without HOME (env -i, a service manager's bare environment) the MPI runtime
// that Debian's SCIP starts before main would stop the program; the launcher
// gives it what it needs, and a HOME that is set reaches the program as it is.
TEST_F(Launcher, RunsWithoutHome) {
    const std::string roadfleet = publish(FLEET_ROADFLEET);
    const std::string seafleet = publish(FLEET_SEAFLEET);
    const std::string env = publish("/usr/bin/env");
    dir.write("road.txt", testing::readFile(FLEET_SOURCE_DIR "/examples/road-8.txt"));
    // An empty environment but for the sanitizers' settings of a sanitizer build.
    auto bare = [](const std::string& program) {
        std::vector<std::string> command = {"-i"};
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                command.push_back(std::string(name) + "=" + value);
        }
        command.insert(command.end(), {program, "--version"});
        return command;
    };
    const struct {
        std::vector<std::string> command;  // run by env
        std::string out;                   // expected on standard output
    } cases[] = {
        {bare(roadfleet), "roadfleet "},
        {bare(seafleet), "seafleet "},
        {{"-u", "HOME", roadfleet, "road.txt", "8", "2", "60"}, "completed"},
        {{"-u", "HOME", "HOME=", seafleet, "--help"}, "usage: "},
        {{"HOME=/home/of/the/caller", env}, "HOME=/home/of/the/caller\n"},
    };
    for (const auto& c : cases) {
        std::string words;
        for (const std::string& word : c.command)
            words += " " + word;
        SCOPED_TRACE("env" + words);
        const ProgramRun run = runProgram("env", c.command, dir.path());
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out << run.err;
        EXPECT_EQ(run.err.find("opal_init"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace fleet
