/*
 * Checks what a run does around the solve: turning argument text into counts and limits, and
 * naming, heading and filling the results file. No instance is solved; the RunResult values are
 * filled in by hand. Many tests walk a table of inputs and expected results, and the written lines
 * are compared as whole text, tabs and newline included. The file tests work in a temporary
 * directory or on a device, and keep the order open, then header if the file is new, then line.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver/Arguments.h"
#include "driver/Results.h"
#include "support/RunProgram.h"

namespace fleet {
namespace {

// The fraction is dropped before the range counts: "-0.5" becomes 0 and passes, while "-3.9"
// becomes -3 and is refused. Text that starts with no number gives 0, and "12abc" stops at 12. A
// value past the int range is refused rather than wrapped or clamped, infinities included, but
// "nan" counts as 0.
TEST(Arguments, CountsConvertLikeAtofThenTruncate) {
    struct Case {
        const char* text;
        std::optional<int> expected;  // empty: refused
    } cases[] = {
        {"25", 25},
        {"25.9", 25},
        {"word", 0},
        {"  7", 7},
        {"6e2", 600},
        {"12abc", 12},
        {"", 0},
        {"+4", 4},
        {"0.99", 0},
        {"-0.5", 0},
        {"nan", 0},
        {"-3.9", std::nullopt},
        {"-1e20", std::nullopt},
        {"-inf", std::nullopt},
        {"1e20", std::nullopt},
        {"99999999999", std::nullopt},
        {"inf", std::nullopt},
        {"2147483647", INT_MAX},
        {"2147483648", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCount(c.text, INT_MAX), c.expected) << '"' << c.text << '"';
    // The second argument is the largest count accepted. 99.9 lies above 99 but truncates to it,
    // so it still fits.
    EXPECT_EQ(parseCount("100", 99), std::nullopt);
    EXPECT_EQ(parseCount("99.9", 99), 99);
}

// Text without a number gives 0, as for counts, but "nan" is refused here. "1e999" overflows to
// infinity when read and is refused like "inf", whereas the finite "1e21" is cut down to 1e20.
TEST(Arguments, TimeLimitIsAFiniteDoubleNotNegative) {
    struct Case {
        const char* text;
        std::optional<double> expected;  // empty: refused
    } cases[] = {
        {"90.5", 90.5},
        {"6e2", 600.0},
        {"x", 0.0},
        {"0", 0.0},
        {"-0", 0.0},
        {"1e-3", 0.001},
        {"-1", std::nullopt},
        {"-1e-9", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        // SCIP's largest limit stands for any longer one.
        {"1e20", 1e20},
        {"1e21", 1e20},
        {"1e308", 1e20},
        {"nan", std::nullopt},
        {"-nan", std::nullopt},
    };
    // The doubles are compared exactly. As -0.0 equals 0.0, the row "-0" does not check the sign
    // of the zero.
    for (const auto& c : cases)
        EXPECT_EQ(parseTimeLimit(c.text), c.expected) << '"' << c.text << '"';
}

// The reader is asked for n + 1 nodes, so the customers stop one short of the
// int range; the vehicles may use all of it.
TEST(Arguments, RunArgumentsAtTheEdgesOfTheRange) {
    struct Case {
        std::vector<std::string> args;  // path, customers, vehicles, time limit
        bool accepted;
    } cases[] = {
        {{"i", "2147483646", "2147483647", "0"}, true},
        {{"i", "2147483647", "1", "10"}, false},
        {{"i", "5", "2147483648", "10"}, false},
        {{"i", "5", "-1", "10"}, false},
        {{"i", "5", "2", "-10"}, false},
    };
    for (auto& c : cases) {
        // The pointers lead into the strings of c.args, which is why the loop takes c by non-const
        // reference. The array begins at the instance path, with no program name before it.
        std::vector<char*> argv;
        for (auto& a : c.args)
            argv.push_back(a.data());
        MasterSettings settings;
        ::testing::internal::CaptureStderr();
        // Reading and message must agree: a refusal without a word on stderr fails the test, and
        // so does an accepted row that prints something. The capture ends within each round,
        // before the next one starts its own.
        EXPECT_EQ(readRunArguments(argv.data(), settings), c.accepted) << c.args[1];
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(message.empty(), c.accepted) << message;
    }
}

// The half is rounded down, so 7 gives 3 and 11 gives 5. For 0 and 1 it would be 0, which is
// raised to 1.
TEST(Arguments, MaxRoutesPerCallIsHalfTheCustomersAtLeastOne) {
    const int expected[][2] = {{0, 1}, {1, 1}, {2, 1},  {3, 1},  {4, 2},
                               {5, 2}, {7, 3}, {10, 5}, {11, 5}, {200, 100}};
    for (const auto& e : expected)
        EXPECT_EQ(maxRoutesFor(e[0]), e[1]) << "n = " << e[0];
}

// Three fixed columns come first, then a tab before each entry and one newline at the end. A
// variant's entry is a single string that brings its own inner tabs and spaces, and these must
// come out unchanged.
TEST(Results, HeaderLinesOfBothPrograms) {
    EXPECT_EQ(resultsHeaderLine({roadfleetVariant().resultsHeaderEntry}),
              "Customers\tVehicles\tInstance\t time\t objective \t gap % \t info\n");
    EXPECT_EQ(resultsHeaderLine({seafleetVariant().resultsHeaderEntry}),
              "Customers\tVehicles\tInstance\t \t time\t objective \t gap %\t info\n");
    EXPECT_EQ(resultsHeaderLine({"a", "b"}), "Customers\tVehicles\tInstance\ta\tb\n");
}

// The date is handed in as text, so the expected names do not depend on the day the test runs.
TEST(Results, FileNamesCarryPrefixAndDate) {
    EXPECT_EQ(resultsFileName(roadfleetVariant(), "2026-03-11"),
              "Branch-and-Price-PRP-results-date-2026-03-11.txt");
    EXPECT_EQ(resultsFileName(seafleetVariant(), "2026-03-11"),
              "Branch-and-Price-Maritime-Transportation-results-date-2026-03-11.txt");
}

// The default format keeps six significant digits and drops trailing zeros. It turns to an
// exponent from 1e6 up and below 1e-4: 999999 stays as it is while 1000000 becomes 1e+06, and
// 0.0001 stays while 0.00001 becomes 1e-05.
TEST(Results, DoublesUseTheDefaultStreamFormat) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{1000000.0, "1e+06"}, {999999.0, "999999"},   {1234567.0, "1.23457e+06"},
                 {0.0, "0"},           {12.5, "12.5"},         {0.0001, "0.0001"},
                 {0.00001, "1e-05"},   {2.0 / 3.0, "0.666667"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatDouble(c.value), c.text);
}

// The two programs differ where there is no gap to report: road writes "0.0" and sea "0". For an
// infeasible run road puts "infeas" in the objective's column, while sea prints the 1e20 it was
// given. The status comes last, and its tab is written even when it is empty.
TEST(Results, LinesForEveryKindOfOutcome) {
    RunResult optimal;
    optimal.elapsedTime = 1500;
    optimal.objective = 123.25;
    // A copy of the optimal run, so the objective 123.25 must still appear beside the gap and the
    // status. The time of 2000000 needs seven digits and is therefore written as 2e+06.
    RunResult timeOut = optimal;
    timeOut.elapsedTime = 2000000;
    timeOut.timeLimitReached = true;
    timeOut.gapPercent = 3.5;
    timeOut.statusText = "time out";
    RunResult infeasible;
    infeasible.elapsedTime = 12;
    infeasible.objective = 1e20;
    infeasible.infeasible = true;
    infeasible.statusText = "infeasible";
    RunResult interrupted = optimal;
    interrupted.stoppedEarly = true;
    interrupted.gapPercent = 7.25;
    interrupted.statusText = "interrupted";

    // The table holds references to the variants and results, so these objects have to live as
    // long as it does.
    const auto road = roadfleetVariant();
    const auto sea = seafleetVariant();
    struct Case {
        const ProgramVariant& variant;
        const RunResult& result;
        const char* line;
    } cases[] = {
        {road, optimal, "10\t3\tinst.txt\t1500\t123.25\t0.0\t\n"},
        {sea, optimal, "10\t3\tinst.txt\t1500\t123.25\t0\t\n"},
        {road, timeOut, "10\t3\tinst.txt\t2e+06\t123.25\t3.5\ttime out\n"},
        {sea, timeOut, "10\t3\tinst.txt\t2e+06\t123.25\t3.5\ttime out\n"},
        {road, infeasible, "10\t3\tinst.txt\t12\tinfeas\t0.0\tinfeasible\n"},
        {sea, infeasible, "10\t3\tinst.txt\t12\t1e+20\t0\tinfeasible\n"},
        {road, interrupted, "10\t3\tinst.txt\t1500\t123.25\t7.25\tinterrupted\n"},
        {sea, interrupted, "10\t3\tinst.txt\t1500\t123.25\t7.25\tinterrupted\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultsLine(c.variant, 10, 3, "inst.txt", c.result), c.line);
}

// A raw tab in the path would shift the columns after it, and a raw line break would split the
// line in two. Each becomes a backslash and a letter; other bytes, backslashes and UTF-8 among
// them, pass unchanged.
TEST(Results, InstancePathKeepsItsColumnWithTabsAndLineBreaksEscaped) {
    struct Case {
        const char* path;
        const char* written;
    } cases[] = {
        {"a\tb", "a\\tb"},
        {"x\r\ny.txt", "x\\r\\ny.txt"},
        {"\t\t", "\\t\\t"},
        {"dir/plain name.txt", "dir/plain name.txt"},
        {"back\\slash", "back\\slash"},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
    };
    // A default result writes time 0, objective 0 and no status, so the path is all that varies
    // between the rows.
    RunResult r;
    for (const auto& c : cases) {
        EXPECT_EQ(resultsLine(roadfleetVariant(), 1, 1, c.path, r),
                  std::string("1\t1\t") + c.written + "\t0\t0\t0.0\t\n");
    }
}

TEST(Results, NewFileGetsItsHeaderAnExistingOneOnlyTheLine) {
    testing::TempDir dir;
    RunResult r;
    {
        const std::string name = dir.file("old.txt").string();
        dir.write("old.txt", "earlier line\n");
        // The file exists before open(), so isNew() is false, and the line is added after the old
        // content without a header.
        ResultsFile file(name, resultsLineRoom("a"));
        ASSERT_TRUE(file.open());
        EXPECT_FALSE(file.isNew());
        ASSERT_TRUE(writeResultsLine(file, roadfleetVariant(), 1, 1, "a", r));
        EXPECT_EQ(testing::readFile(name), "earlier line\n1\t1\ta\t0\t0\t0.0\t\n");
    }
    {
        const std::string name = dir.file("new.txt").string();
        ResultsFile file(name, resultsLineRoom("a"));
        ASSERT_TRUE(file.open());
        EXPECT_TRUE(file.isNew());
        // open() leaves a missing file missing. If it created an empty one, a run stopping before
        // its header would leave a file that the next run takes for an old one.
        EXPECT_FALSE(std::filesystem::exists(name)) << "created only with its header";
        ASSERT_TRUE(writeResultsHeader(file, {"h"}));
        ASSERT_TRUE(writeResultsLine(file, seafleetVariant(), 2, 1, "a", r));
        EXPECT_EQ(testing::readFile(name),
                  "Customers\tVehicles\tInstance\th\n2\t1\ta\t0\t0\t0\t\n");
    }
    {
        // Made by another run between the check and the header: no second header.
        const std::string name = dir.file("raced.txt").string();
        ResultsFile file(name, resultsLineRoom("a"));
        ASSERT_TRUE(file.open());
        dir.write("raced.txt", "Customers\tother run\n");
        // The call returns true although it adds nothing, so finding the other run's header counts
        // as success and the line can follow it.
        ASSERT_TRUE(writeResultsHeader(file, {"h"}));
        ASSERT_TRUE(writeResultsLine(file, roadfleetVariant(), 1, 1, "a", r));
        EXPECT_EQ(testing::readFile(name), "Customers\tother run\n1\t1\ta\t0\t0\t0.0\t\n");
    }
}

TEST(Results, FileThatCannotBeOpenedSaysSo) {
    testing::TempDir dir;
    // A directory under the file's name makes opening for writing fail whatever rights the user
    // has, which removed permissions would not do for root.
    std::filesystem::create_directory(dir.file("taken.txt"));
    ResultsFile file(dir.file("taken.txt").string(), 100);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(file.open());
    // The short notice on stdout is matched whole, without a newline; the system's reason goes to
    // stderr, where a part of it is enough.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unable to open file");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Is a directory"), std::string::npos);
}

// /dev/full opens normally and fails each write for lack of space, so the error arises only at the
// line. The message repeats the complete line, so the result of a run can still be recovered from
// stderr.
TEST(Results, FailedWriteIsReportedWithTheLineItWasToHold) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ResultsFile file("/dev/full", 100);
    ASSERT_TRUE(file.open());
    RunResult r;
    r.objective = 12.5;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(writeResultsLine(file, roadfleetVariant(), 3, 1, "inst.txt", r));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Unable to write file /dev/full: No space left on device; the results line of this "
              "run:\n3\t1\tinst.txt\t0\t12.5\t0.0\t\n");
}

}  // namespace
}  // namespace fleet
