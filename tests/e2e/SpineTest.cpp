/*
 * Runs the roadfleet and seafleet programs as separate processes on small instances and checks
 * what a user gets: exit status, console text, the day's results file and the SCIP log. The
 * helpers at the top describe the expected banner and results line, and the fixture supplies a
 * folder with one instance for each program. Tests that count files or lines per run use a fresh
 * folder, or a file name prefix of their own, because runs in one folder append to the same day's
 * file. The later tests cover refused input, extreme time limits, odd paths, infeasible instances
 * and the wait for Enter at a terminal.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/SmallInstances.h"
#include "support/RunProgram.h"

namespace fleet {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::splitLines;
using testing::splitTabs;
using testing::TempDir;

// Parentheses are needed here: with braces the string would hold two characters, the one with code
// 70 and the dash.
const std::string kRule(70, '-');

std::vector<std::string> banner(int n, int v) {
    return {kRule, kRule,
            "- Start Branch-and-Price-Algorithm with " + std::to_string(n) + " customers and " +
                std::to_string(v) + " vehicles -",
            kRule, kRule};
}

// Compares at the given position only and does not search, so a test also fixes what may come
// before the block.
bool containsLines(const std::vector<std::string>& lines, const std::vector<std::string>& block,
                   std::size_t at) {
    // Checked before any access: a five-line banner at position 1 needs at least six lines of
    // output, and a shorter output is a plain mismatch.
    if (at + block.size() > lines.size())
        return false;
    for (std::size_t k = 0; k < block.size(); ++k) {
        if (lines[at + k] != block[k])
            return false;
    }
    return true;
}

// The empty string stands for no match as well as for several, so callers that need a file must
// hold exactly one with that prefix when they ask.
std::string onlyFile(const TempDir& dir, const std::string& prefix) {
    const auto names = dir.filesStartingWith(prefix);
    return names.size() == 1 ? names[0] : "";
}

// A results line: n, v, path, elapsed ms, objective, gap, info.
void expectWellFormedLine(const std::string& line, const std::string& n, const std::string& v,
                          const std::string& path) {
    const auto fields = splitTabs(line);
    // The ASSERT guards the indexing below. It returns from this helper only; the calling test is
    // marked failed but carries on.
    ASSERT_EQ(fields.size(), 7u) << line;
    EXPECT_EQ(fields[0], n);
    EXPECT_EQ(fields[1], v);
    EXPECT_EQ(fields[2], path);
    // The whole field has to match: "123.4", "1e+20" and "-inf" pass, while an empty field, "nan"
    // and "1e20", whose exponent has no sign, do not.
    const std::regex number(R"(-?(inf|[0-9.]+(e[+-][0-9]+)?))");
    EXPECT_TRUE(std::regex_match(fields[3], number)) << fields[3];
    // An infeasible run has no objective value and writes the word instead. The seventh field,
    // info, is left to the callers, since it may rightly be empty.
    EXPECT_TRUE(fields[4] == "infeas" || std::regex_match(fields[4], number)) << fields[4];
    EXPECT_TRUE(std::regex_match(fields[5], number)) << fields[5];
}

// GoogleTest builds a new fixture for each test, so files written to dir by one test are not seen
// by another.
class Spine : public ::testing::Test {
  protected:
    void SetUp() override { testing::writeSmallInstances(dir); }
    TempDir dir;
};

TEST_F(Spine, RoadfleetRunPrintsBannerWritesResultsAndLog) {
    // The customer count is given as 5.9 on purpose: it is cut to 5, which then shows up in the
    // first output line, the banner, the results line and the log's name.
    const ProgramRun run = runProgram(FLEET_ROADFLEET, {"road.txt", "5.9", "2", "20"}, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto lines = splitLines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "road.txt  5  ");
    EXPECT_TRUE(containsLines(lines, banner(5, 2), 1)) << run.out;
    // The word has nine characters, so only the end of the last line is compared and whatever
    // stands before it is free.
    EXPECT_EQ(lines.back().substr(lines.back().size() - 9), "completed");
    EXPECT_NE(run.out.back(), '\n');

    const std::string results = onlyFile(dir, "Branch-and-Price-PRP-results-date-");
    EXPECT_TRUE(std::regex_match(
        results, std::regex(R"(Branch-and-Price-PRP-results-date-\d{4}-\d\d-\d\d\.txt)")))
        << results;
    const auto resultLines = splitLines(testing::readFile(dir.file(results)));
    // A first run leaves two lines, the header and its own record. The ASSERT protects the
    // indexing that follows.
    ASSERT_EQ(resultLines.size(), 2u);
    EXPECT_EQ(resultLines[0], "Customers\tVehicles\tInstance\t time\t objective \t gap % \t info");
    expectWellFormedLine(resultLines[1], "5", "2", "road.txt");

    const std::string log = onlyFile(dir, "scip_details_");
    // Looked up while only one run has written to the folder, as onlyFile needs a single match.
    // The name carries the customer and vehicle counts and a time stamp down to the minute.
    EXPECT_TRUE(std::regex_match(
        log, std::regex(R"(scip_details_C_5_V_2_\d{4}-\d\d-\d\d \d\d-\d\d_\.txt)")))
        << log;
    EXPECT_NE(testing::readFile(dir.file(log)).find("SCIP Status"), std::string::npos);

    // A second run of the day appends its line under the same header.
    const ProgramRun again = runProgram(FLEET_ROADFLEET, {"road.txt", "5", "2", "20"}, dir.path());
    EXPECT_EQ(again.exitStatus, 0);
    const auto after = splitLines(testing::readFile(dir.file(results)));
    // One more line, not two: the header is written once, and the two older lines must be
    // unchanged.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], resultLines[0]);
    EXPECT_EQ(after[1], resultLines[1]);
    expectWellFormedLine(after[2], "5", "2", "road.txt");
}

TEST_F(Spine, SeafleetRunHasNoInstanceLineAndItsOwnResultsFile) {
    const ProgramRun run = runProgram(FLEET_SEAFLEET, {"sea.txt", "5", "2", "20"}, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto lines = splitLines(run.out);
    // Position 0 this time: seafleet prints the banner at once, with no instance line before it.
    EXPECT_TRUE(containsLines(lines, banner(5, 2), 0)) << run.out;
    EXPECT_EQ(run.out.find("completed"), std::string::npos);
    const std::string results =
        onlyFile(dir, "Branch-and-Price-Maritime-Transportation-results-date-");
    ASSERT_FALSE(results.empty());
    const auto resultLines = splitLines(testing::readFile(dir.file(results)));
    ASSERT_EQ(resultLines.size(), 2u);
    // This header differs from roadfleet's: it has a blank column after Instance and so eight
    // columns, while the lines below it carry seven fields.
    EXPECT_EQ(resultLines[0],
              "Customers\tVehicles\tInstance\t \t time\t objective \t gap %\t info");
    expectWellFormedLine(resultLines[1], "5", "2", "sea.txt");
    // The two programs keep separate files, so a seafleet run must leave none with the other
    // prefix.
    EXPECT_EQ(onlyFile(dir, "Branch-and-Price-PRP-"), "");
}

TEST_F(Spine, BadInputStopsWithAClearErrorAndNoResultsLine) {
    dir.write("short.txt", "2\n\n6350\t3650\n\n20\t90\n\n0\t1\t2\t\n1\t0\t\n");
    // The sixth list is the distance matrix. One customer and the depot need two values a row, but
    // its row 1 is [1].
    dir.write("short-sea.txt", "[1, 40, 0, 0, 20] [0, 1] [0, 1] [9, 9] [0, 1] [[0, 1], [1]]");
    // The two expected texts are parts to be found, not whole outputs, and an empty one matches
    // anything. Status 1 stands for an instance that cannot be opened or read, 2 for a refused
    // command line.
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int status;
        std::string out;  // expected in standard output
        std::string err;  // expected in standard error
    } cases[] = {
        {FLEET_ROADFLEET,
         {"missing.txt", "5", "2", "10"},
         1,
         "Unable to open instance, please check path.\n",
         ""},
        {FLEET_SEAFLEET,
         {"missing.txt", "5", "2", "10"},
         1,
         "Unable to open instance, please check path.\n",
         ""},
        {FLEET_ROADFLEET,
         {"short.txt", "2", "1", "10"},
         1,
         "",
         "Unreadable instance file short.txt: line 8: row 1 of the distance matrix holds 2 "
         "integers, 3 expected"},
        {FLEET_SEAFLEET,
         {"short-sea.txt", "1", "1", "10"},
         1,
         "",
         "Unreadable instance file short-sea.txt: list 6 (distance matrix), row 1: holds fewer "
         "than 2 values"},
        {FLEET_ROADFLEET, {"road.txt", "-3", "1", "10"}, 2, "", "must not be negative"},
        {FLEET_ROADFLEET, {"road.txt", "5", "-1", "10"}, 2, "", "vehicles must not be negative"},
        // Counts beyond the int range (or n + 1 beyond it) are refused, not clamped.
        {FLEET_ROADFLEET, {"road.txt", "99999999999", "1", "10"}, 2, "", "is too large"},
        {FLEET_SEAFLEET, {"sea.txt", "2147483647", "1", "10"}, 2, "", "is too large"},
        {FLEET_ROADFLEET, {"road.txt", "5", "1e10", "10"}, 2, "", "vehicles is too large"},
        {FLEET_ROADFLEET, {"road.txt", "5", "2", "-1"}, 2, "", "time limit"},
        {FLEET_ROADFLEET, {"road.txt", "5", "2", "inf"}, 2, "", "time limit"},
        {FLEET_SEAFLEET, {"sea.txt", "5", "2", "nan"}, 2, "", "time limit"},
        {FLEET_SEAFLEET, {"sea.txt", "5", "2", "1e999"}, 2, "", "time limit"},
        // Nothing is ignored: an extra argument, a progress period of no milliseconds.
        {FLEET_ROADFLEET, {"road.txt", "5", "2", "10", "20"}, 2, "", "one argument too many: 20"},
        {FLEET_SEAFLEET,
         {"sea.txt", "5", "2", "10", "extra"},
         2,
         "",
         "one argument too many: extra"},
        {FLEET_ROADFLEET,
         {"--progress", "0.0004", "road.txt", "5", "2", "10"},
         2,
         "",
         "--progress needs at least 0.001 seconds (0 = off), not \"0.0004\""},
        {FLEET_SEAFLEET,
         {"--progress=inf", "sea.txt", "5", "2", "10"},
         2,
         "",
         "--progress needs a number of seconds (0 = off), not \"inf\""},
        // A thread count is a whole number from 1 up.
        {FLEET_ROADFLEET,
         {"--threads", "0", "road.txt", "5", "2", "10"},
         2,
         "",
         "--threads needs a whole number from 1 to 1024, not \"0\""},
        {FLEET_SEAFLEET,
         {"--threads=two", "sea.txt", "5", "2", "10"},
         2,
         "",
         "--threads needs a whole number from 1 to 1024, not \"two\""},
        {FLEET_ROADFLEET,
         {"--threads", "-2", "road.txt", "5", "2", "10"},
         2,
         "",
         "--threads needs a whole number from 1 to 1024, not \"-2\""},
        {FLEET_SEAFLEET,
         {"--threads=1.5", "sea.txt", "5", "2", "10"},
         2,
         "",
         "--threads needs a whole number from 1 to 1024, not \"1.5\""},
        {FLEET_ROADFLEET, {"--threads"}, 2, "", "--threads needs a number of threads"},
    };
    for (const auto& c : cases) {
        // A folder of its own for each case, so that a log or results file found afterwards can
        // only come from this run.
        TempDir work;
        // The same four files are copied whichever case runs; missing.txt is not among them, which
        // is what its cases rely on.
        for (const char* name : {"road.txt", "sea.txt", "short.txt", "short-sea.txt"}) {
            work.write(name, testing::readFile(dir.file(name)));
        }
        const ProgramRun run = runProgram(c.program, c.args, work.path());
        EXPECT_EQ(run.exitStatus, c.status) << c.args[0] << run.out << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Start Branch-and-Price"), std::string::npos);
        // Stricter than the search above: with status 2 nothing at all may reach standard output,
        // whereas a missing instance is reported there.
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << "a command-line error comes before everything else";
        }
        EXPECT_TRUE(work.filesStartingWith("scip_details_").empty());
        // Not even a header: the day's file comes into being with the first run it records.
        EXPECT_TRUE(work.filesStartingWith("Branch-and-Price-").empty()) << c.args[0];
    }
}

// A finite limit beyond SCIP's largest is no limit at all: the run solves and
// reports as any other.
TEST_F(Spine, TimeLimitBeyondScipsLargestSolvesWithoutLimit) {
    // Both limits are finite as a double, even 1e308. The value 1e999 in the table of bad input
    // overflows to infinity and is refused instead.
    const struct {
        const char* program;
        const char* instance;
        const char* limit;
    } cases[] = {
        {FLEET_ROADFLEET, "road.txt", "1e21"},
        {FLEET_ROADFLEET, "road.txt", "1e308"},
        {FLEET_SEAFLEET, "sea.txt", "1e21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " " + c.limit);
        TempDir work;
        work.write(c.instance, testing::readFile(dir.file(c.instance)));
        const ProgramRun run = runProgram(
            c.program, {"--solution", "run.json", c.instance, "5", "2", c.limit}, work.path());
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        // The shorter prefix fits the results files of both programs; it finds a single one
        // because only one run has used this folder.
        const auto lines =
            splitLines(testing::readFile(work.file(onlyFile(work, "Branch-and-Price-"))));
        ASSERT_EQ(lines.size(), 2u) << run.out;
        const auto fields = splitTabs(lines[1]);
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(fields[6], "") << "a proven optimum";
        // Both sides are truth values: the word must appear for roadfleet and must be absent for
        // seafleet.
        EXPECT_EQ(run.out.find("completed") != std::string::npos,
                  std::string(c.program) == FLEET_ROADFLEET);
        // The solution file shows the limit that was applied, not the one typed: 1e21 and 1e308
        // both come out as 1e+20.
        EXPECT_NE(testing::readFile(work.file("run.json")).find("\"time_limit_s\": 1e+20"),
                  std::string::npos);
    }
}

TEST_F(Spine, TooFewArgumentsPrintUsage) {
    for (const char* program : {FLEET_ROADFLEET, FLEET_SEAFLEET}) {
        // Three arguments where four are needed; the time limit is the one left out.
        const ProgramRun run = runProgram(program, {"road.txt", "5", "2"}, dir.path());
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find("INSTANCE CUSTOMERS VEHICLES TIME_LIMIT"), std::string::npos);
        EXPECT_TRUE(dir.filesStartingWith("Branch-and-Price-").empty());
    }
}

// A path with tabs and line breaks stays one field of one line.
TEST_F(Spine, InstancePathWithTabsAndLineBreaksIsWrittenEscaped) {
    // Holds a tab, a carriage return and a line feed, the characters that would split a field or a
    // line if written as they are.
    const std::string name = "odd\tname\r\n.txt";
    // Both programs run in the same folder here, so each needs its own prefix: on the second pass
    // a common one would match two files.
    struct Case {
        const char* program;
        const char* source;
        const char* prefix;
    } cases[] = {
        {FLEET_ROADFLEET, "road.txt", "Branch-and-Price-PRP-"},
        {FLEET_SEAFLEET, "sea.txt", "Branch-and-Price-Maritime-"},
    };
    for (const auto& c : cases) {
        // The second pass overwrites the file, so that each program reads the odd name in its own
        // format.
        dir.write(name, testing::readFile(dir.file(c.source)));
        const ProgramRun run = runProgram(c.program, {name, "5", "2", "20"}, dir.path());
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        const auto lines = splitLines(testing::readFile(dir.file(onlyFile(dir, c.prefix))));
        ASSERT_EQ(lines.size(), 2u);
        // The expected path holds backslashes followed by letters. A raw tab would have made an
        // eighth field, and a raw line feed would have broken the count of two lines.
        expectWellFormedLine(lines[1], "5", "2", "odd\\tname\\r\\n.txt");
    }
}

// A customer that not even the top speed reaches by its due time, directly or
// through another customer, leaves no way to cover it.
TEST_F(Spine, CustomerOutOfReachMakesTheRunInfeasible) {
    struct Case {
        const char* program;
        bool road;
    } cases[] = {{FLEET_ROADFLEET, true}, {FLEET_SEAFLEET, false}};
    for (const auto& c : cases) {
        GeneratedInstance instance = testing::smallInstance(c.road);
        // Roadfleet's top speed is written out here, while seafleet's comes with the generated
        // instance.
        const double top = c.road ? 25.0 : static_cast<double>(instance.speedLimit);
        // Formatted before the due time is changed, since the same instance object is altered
        // below.
        std::string solvable = c.road ? roadFormat(instance) : maritimeFormat(instance);
        // Half the time the top speed needs: out of reach whichever way.
        instance.readyTime[1] = 0;
        // With a distance of 50000 and a top speed of 25 the trip takes 2000, so the customer
        // would be due at 1000. The cast drops the fraction, which can only make the time earlier.
        instance.dueTime[1] = static_cast<int32_t>(instance.distances[0][1] / top / 2.0);
        const std::string unreachable = c.road ? roadFormat(instance) : maritimeFormat(instance);

        std::vector<std::string> info;
        // The solvable text runs first as a control: the two instances differ only in customer 1's
        // time window, so the changed outcome must come from there.
        for (const std::string& text : {solvable, unreachable}) {
            TempDir work;
            work.write("instance.txt", text);
            const ProgramRun run =
                runProgram(c.program, {"instance.txt", "5", "2", "20"}, work.path());
            // Infeasible is a result, not an error: the run still ends with status 0 and records
            // its line.
            EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
            const auto lines =
                splitLines(testing::readFile(work.file(onlyFile(work, "Branch-and-Price-"))));
            ASSERT_EQ(lines.size(), 2u);
            const auto fields = splitTabs(lines[1]);
            ASSERT_EQ(fields.size(), 7u) << lines[1];
            info.push_back(fields[6]);
            // The word in the objective field is required of roadfleet only; for seafleet the info
            // field alone has to tell.
            if (text == unreachable && c.road) {
                EXPECT_EQ(fields[4], "infeas");
            }
        }
        EXPECT_EQ(info, (std::vector<std::string>{"", "infeasible"})) << c.program;
    }
}

// The wait for Enter after a missing instance is for a console window; a batch
// job whose input is an idle pipe must not hang on it.
TEST_F(Spine, MissingInstanceWaitsForEnterOnlyAtATerminal) {
    const std::string message = "Unable to open instance, please check path.";
    {
        testing::RunOptions options;
        options.input = testing::RunOptions::Input::IdlePipe;
        testing::StartedProgram program(FLEET_SEAFLEET, {"missing.txt", "5", "2", "10"}, dir.path(),
                                        options);
        // Sixty seconds is an upper bound for a slow machine, not a pause. A program that waited
        // for input would use it up and come back as timed out.
        const ProgramRun run = program.finish(std::chrono::seconds(60));
        EXPECT_FALSE(run.timedOut) << "waited on a pipe";
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    }
    {
        testing::RunOptions options;
        options.input = testing::RunOptions::Input::Terminal;
        testing::StartedProgram program(FLEET_ROADFLEET, {"missing.txt", "5", "2", "10"},
                                        dir.path(), options);
        // The message has to be seen first; otherwise the check below could find the program
        // running merely because it had not got that far.
        ASSERT_TRUE(program.waitForOutput(message, std::chrono::seconds(60)));
        // Gives a program that does not wait the time to exit, so that still running afterwards
        // means it is held at the prompt.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(program.running()) << "did not wait at the terminal";
        // Enter is sent only after that check, because it is what releases the program to end with
        // status 1.
        program.type("\n");
        const ProgramRun run = program.finish(std::chrono::seconds(60));
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 1);
    }
}

TEST(SpineOnBenchmarkData, RoadfleetRunsUK10_01) {
    const std::string instance = std::string(FLEET_SHARED_DATA) + "/prplib/UK10_01.txt";
    // The benchmark data may not be present on a machine, so its absence skips the test instead of
    // failing it.
    if (!std::filesystem::exists(instance))
        GTEST_SKIP() << "benchmark instance not found: " << instance;
    TempDir dir;
    // Five seconds may not be enough to prove an optimum, so only the form of the results line is
    // checked and no objective value.
    const ProgramRun run = runProgram(FLEET_ROADFLEET, {instance, "10", "3", "5"}, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    const std::string results = onlyFile(dir, "Branch-and-Price-PRP-results-date-");
    const auto lines = splitLines(testing::readFile(dir.file(results)));
    ASSERT_EQ(lines.size(), 2u);
    expectWellFormedLine(lines[1], "10", "3", instance);
}

}  // namespace
}  // namespace fleet
