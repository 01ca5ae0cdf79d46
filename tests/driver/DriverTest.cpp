#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "driver/Driver.h"
#include "driver/Results.h"
#include "support/RunProgram.h"

namespace fleet {
namespace {

TEST(Arguments, CountsConvertLikeAtofThenTruncate) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"25", 25},        {"25.9", 25},       {"word", 0}, {"  7", 7}, {"-3.9", -3},
        {"6e2", 600},      {"12abc", 12},      {"", 0},     {"+4", 4},  {"0.99", 0},
        {"1e20", INT_MAX}, {"-1e20", INT_MIN}, {"nan", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCount(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Arguments, TimeLimitStaysADouble) {
    EXPECT_DOUBLE_EQ(parseTimeLimit("90.5"), 90.5);
    EXPECT_DOUBLE_EQ(parseTimeLimit("6e2"), 600.0);
    EXPECT_DOUBLE_EQ(parseTimeLimit("x"), 0.0);
}

TEST(Arguments, MaxRoutesPerCallIsHalfTheCustomersAtLeastOne) {
    const int expected[][2] = {{0, 1}, {1, 1}, {2, 1},  {3, 1},  {4, 2},
                               {5, 2}, {7, 3}, {10, 5}, {11, 5}, {200, 100}};
    for (const auto& e : expected)
        EXPECT_EQ(maxRoutesFor(e[0]), e[1]) << "n = " << e[0];
}

TEST(Results, HeaderLinesOfBothPrograms) {
    EXPECT_EQ(resultsHeaderLine({roadfleetVariant().resultsHeaderEntry}),
              "Customers\tVehicles\tInstance\t time\t objective \t gap % \t info\n");
    EXPECT_EQ(resultsHeaderLine({seafleetVariant().resultsHeaderEntry}),
              "Customers\tVehicles\tInstance\t \t time\t objective \t gap %\t info\n");
    EXPECT_EQ(resultsHeaderLine({"a", "b"}), "Customers\tVehicles\tInstance\ta\tb\n");
}

TEST(Results, FileNamesCarryPrefixAndDate) {
    EXPECT_EQ(resultsFileName(roadfleetVariant(), "2026-03-11"),
              "Branch-and-Price-PRP-results-date-2026-03-11.txt");
    EXPECT_EQ(resultsFileName(seafleetVariant(), "2026-03-11"),
              "Branch-and-Price-Maritime-Transportation-results-date-2026-03-11.txt");
}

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

TEST(Results, LinesForEveryKindOfOutcome) {
    RunResult optimal;
    optimal.elapsedTime = 1500;
    optimal.objective = 123.25;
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

TEST(Results, WritersAppendAndNeverTouchExistingContent) {
    testing::TempDir dir;
    const std::string file = dir.file("results.txt").string();
    dir.write("results.txt", "earlier line\n");
    writeResultsHeader(file, {"h"});
    RunResult r;
    writeResultsLine(file, roadfleetVariant(), 1, 1, "a\tb", r);
    EXPECT_EQ(testing::readFile(file),
              "earlier line\nCustomers\tVehicles\tInstance\th\n1\t1\ta\tb\t0\t0\t0.0\t\n");
}

TEST(Results, UnwritableFileEndsTheProcessWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writeResultsHeader("/nonexistent-folder/results.txt", {"h"}),
                ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace fleet
