// The options of both programs as a user meets them: help, version, mistakes
// and the progress lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::splitLines;
using testing::TempDir;

// Starts the built programs in temporary directories and judges them by exit status, captured
// output and the files they leave there. Nothing is shared between the tests: each makes its own
// directory, so a file found by its prefix can come from no other test. Calls that ask for help or
// contain a mistake must end before a run begins, which shows in the absence of results files. The
// progress tests take apart the standard error of time-limited runs, and skip when their benchmark
// file is absent. The settings test reads back the log to see which values the run really used.
TEST(Options, HelpAndVersionNeedNoArguments) {
    for (const char* program : {FLEET_ROADFLEET, FLEET_SEAFLEET}) {
        TempDir dir;
        const ProgramRun help = runProgram(program, {"--help"}, dir.path());
        EXPECT_EQ(help.exitStatus, 0);
        for (const char* word :
             {"INSTANCE CUSTOMERS VEHICLES TIME_LIMIT", "--solution FILE", "--sol FILE",
              "--timeline FILE", "--progress SECONDS", "--threads N", "--version"}) {
            EXPECT_NE(help.out.find(word), std::string::npos) << word;
        }
        const ProgramRun version = runProgram(program, {"--version"}, dir.path());
        EXPECT_EQ(version.exitStatus, 0);
        // The expected name follows from the program's path, so one loop body can demand that each
        // program prints its own name and not the other's.
        const std::string name =
            std::string(program).find("roadfleet") != std::string::npos ? "roadfleet" : "seafleet";
        // The match covers the whole output: one line, two three-part version numbers and the
        // closing newline. An extra line before or after it fails.
        EXPECT_TRUE(std::regex_match(
            version.out, std::regex(name + R"( \d+\.\d+\.\d+ \(SCIP \d+\.\d+\.\d+\)\n)")))
            << version.out;
        // Neither call may leave a results file. The directory is new for each program, so a
        // leftover would belong to the one under test.
        EXPECT_TRUE(dir.filesStartingWith("Branch-and-Price-").empty());
    }
    TempDir dir;
    const ProgramRun help = runProgram(FLEET_CHECK, {"--help"}, dir.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("INSTANCE CUSTOMERS SOLUTION"), std::string::npos);
    EXPECT_EQ(runProgram(FLEET_CHECK, {"--version"}, dir.path()).exitStatus, 0);
}

TEST(Options, MistakesGetTheUsageAndStatusTwo) {
    // Each row is a command line and a fragment of the message it must cause. Between them they
    // cover an option that does not exist, one without its value, one placed after the instance,
    // and too few arguments.
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {FLEET_ROADFLEET, {"--quiet", "i.txt", "5", "2", "10"}, "unknown option --quiet"},
        {FLEET_SEAFLEET, {"--solution"}, "--solution needs a file name"},
        {FLEET_ROADFLEET,
         {"i.txt", "5", "2", "10", "--sol", "a.sol"},
         "options go before INSTANCE: --sol"},
        {FLEET_CHECK, {"--strict", "i.txt", "5", "s.json"}, "unknown option --strict"},
        {FLEET_CHECK, {"i.txt", "5"}, "three arguments expected"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const ProgramRun run = runProgram(c.program, c.args, dir.path());
        // Status 2 stands for a call that cannot be carried out. Status 1 has other uses: the
        // checker returns it for violations and roadfleet for an output file it cannot write.
        EXPECT_EQ(run.exitStatus, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
        EXPECT_TRUE(dir.filesStartingWith("Branch-and-Price-").empty());
        EXPECT_TRUE(dir.filesStartingWith("scip_details_").empty());
    }
}

// A root whose pricing takes seconds: the lines come from inside it.
TEST(Options, ProgressLinesDuringALongRoot) {
    // Large enough to run into its 3 s limit.
    const std::string path = FLEET_SHARED_DATA "/prplib/UK50_01.txt";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no shared instance at " << path;
    TempDir dir;
    const ProgramRun run =
        runProgram(FLEET_ROADFLEET, {"--progress", "0.5", path, "50", "7", "3"}, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Figures not known yet appear as "-", and the LP may also be infeasible. A line that fits:
    // "progress 0.5 s: nodes 0 done, 1 open; columns 120; LP 412.5000; bound -; incumbent -; gap
    // -".
    const std::regex line(
        R"(progress \d+\.\d s: nodes \d+ done, \d+ open; columns \d+; LP (-|infeasible|-?\d+\.\d{4}); bound (-|-?\d+\.\d{4}); incumbent (-|-?\d+\.\d{4}); gap (-|\d+\.\d\d %))");
    int lines = 0;
    for (const std::string& text : splitLines(run.err)) {
        // With position 0, rfind tests only the start of the line. Other messages on standard
        // error are passed over instead of failing the pattern.
        if (text.rfind("progress ", 0) != 0)
            continue;
        EXPECT_TRUE(std::regex_match(text, line)) << text;
        ++lines;
    }
    // A limit of 3 s at one line per 0.5 s has room for about six. Asking for two leaves slack for
    // a slow machine and still proves that the lines repeat.
    EXPECT_GE(lines, 2) << run.err;
    EXPECT_EQ(run.out.find("progress "), std::string::npos) << "progress goes to standard error";

    // Interval 0 switches the lines off. The same instance is used, so the silence cannot come
    // from a run too short to report.
    const ProgramRun quiet =
        runProgram(FLEET_ROADFLEET, {"--progress", "0", path, "50", "7", "2"}, dir.path());
    EXPECT_EQ(quiet.err.find("progress "), std::string::npos) << quiet.err;
}

// While the root's bound is still below zero there is no relative gap to give:
// the line says "-" for it, as for every figure it does not know, and where it
// gives one, the gap is the one of its bound and incumbent.
TEST(Options, ProgressGivesTheGapOnlyWhereTheBoundsHaveOne) {
    // Its root's Lagrangian bounds start below zero.
    const std::string path = FLEET_SHARED_DATA "/prplib/UK25_01.txt";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no shared instance at " << path;
    TempDir dir;
    // The tiny interval is there to catch the early moments in which the bound is still negative;
    // a coarser one could miss them all.
    const ProgramRun run =
        runProgram(FLEET_ROADFLEET, {"--progress", "0.001", path, "25", "3", "1"}, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The groups hold bound, incumbent and gap. The greedy \S+ first swallows the semicolon and
    // then gives it back, so the captured figure is clean enough for std::stod.
    const std::regex figures(R"(progress .*; bound (\S+); incumbent (\S+); gap (.*))");
    int belowZero = 0;
    for (const std::string& text : splitLines(run.err)) {
        std::smatch m;
        if (text.rfind("progress ", 0) != 0)
            continue;
        ASSERT_TRUE(std::regex_match(text, m, figures)) << text;
        const std::string gap = m[3];
        // Without both figures there can be no gap. The continue also keeps "-" away from
        // std::stod, which would throw on it.
        if (m[1] == "-" || m[2] == "-") {
            EXPECT_EQ(gap, "-") << text;
            continue;
        }
        const double bound = std::stod(m[1]);
        const double incumbent = std::stod(m[2]);
        // Below zero the gap must be "-", above 0.001 it must be a number. Bounds in between are
        // left unjudged, because four printed decimals say too little about a divisor that small.
        if (bound < 0.0) {
            ++belowZero;
            EXPECT_EQ(gap, "-") << text;
        } else if (bound > 1e-3) {
            ASSERT_NE(gap, "-") << text;
            // The gap is relative to the smaller figure, whichever of the two it is. Bound 400 and
            // incumbent 410 give 100 * 10 / 400 = 2.5 %.
            const double low = std::min(bound, incumbent);
            const double high = std::max(bound, incumbent);
            // The figures are rounded to 4 decimals, the gap to 2.
            const double rounding = 0.005 + 5e-3 * (high + 1.0) / (low * low);
            // The allowance grows quickly as the smaller figure nears zero: for 400 and 410 it is
            // about 0.005, for 0.01 and 410 it is above 20000.
            EXPECT_NEAR(std::stod(gap), 100.0 * (high - low) / low, rounding) << text;
        }
    }
    // Without this count the test would pass even if no line had shown a negative bound, and so
    // would have proved nothing.
    EXPECT_GE(belowZero, 1) << "no line while the bound is below zero:\n" << run.err;
}

}  // namespace
}  // namespace fleet

namespace fleet {
namespace {

TEST(Options, SettingsFileTunesTheRunAndTheLogListsIt) {
    const std::string road8 = FLEET_SOURCE_DIR "/examples/road-8.txt";
    TempDir dir;
    dir.write("fast.set", "fleet/search/heuristiclabels = 5000\nfleet/rounds/heuristic = 1\n");
    const ProgramRun run = testing::runProgram(
        FLEET_ROADFLEET, {"--set", dir.file("fast.set").string(), road8, "8", "2", "30"},
        dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Exactly one results file and one log: the log is then unambiguous, and logs[0] below exists.
    EXPECT_EQ(dir.filesStartingWith("Branch-and-Price-").size(), 1u);
    const auto logs = dir.filesStartingWith("scip_details_");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = testing::readFile(dir.file(logs[0]));
    EXPECT_NE(log.find("fleet/search/heuristiclabels = 5000\n"), std::string::npos);
    EXPECT_NE(log.find("fleet/rounds/heuristic = 1\n"), std::string::npos);
    EXPECT_NE(log.find("fleet/bounds/work = 12000000\n"), std::string::npos);  // a default
    // The threads: by default the cores the process may use, at least one.
    const std::regex threads("# labelling threads: ([0-9]+)\n");
    std::smatch count;
    // A search, not a full match, because the line stands among many others. It has to succeed
    // before count[1] can be read.
    ASSERT_TRUE(std::regex_search(log, count, threads));
    EXPECT_GE(std::stoi(count[1]), 1);
    // A second directory keeps the two logs apart, since both begin with the same prefix.
    TempDir three;
    ASSERT_EQ(testing::runProgram(FLEET_ROADFLEET, {"--threads", "3", road8, "8", "2", "30"},
                                  three.path())
                  .exitStatus,
              0);
    const auto threeLogs = three.filesStartingWith("scip_details_");
    ASSERT_EQ(threeLogs.size(), 1u);
    EXPECT_NE(testing::readFile(three.file(threeLogs[0])).find("# labelling threads: 3\n"),
              std::string::npos);

    // A file SCIP cannot take ends the run before anything is written.
    dir.write("bad.set", "fleet/cuts/subsetrows = 65\n");
    // The first file exists but holds a refused value, the second is never written. Both must end
    // in the same message and status.
    for (const char* name : {"bad.set", "absent.set"}) {
        // The shared directory already holds the results of the first run, so the check for
        // leftovers needs an empty one.
        TempDir clean;
        const ProgramRun refused =
            testing::runProgram(FLEET_SEAFLEET,
                                {"--set", dir.file(name).string(),
                                 FLEET_SOURCE_DIR "/examples/sea-6.txt", "6", "2", "30"},
                                clean.path());
        EXPECT_EQ(refused.exitStatus, 2) << name;
        EXPECT_NE(refused.err.find("cannot use the settings file"), std::string::npos)
            << refused.err;
        EXPECT_TRUE(clean.filesStartingWith("Branch-and-Price-").empty());
    }
}

}  // namespace
}  // namespace fleet
