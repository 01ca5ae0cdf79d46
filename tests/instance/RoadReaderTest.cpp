#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "instance/InstanceData.h"
#include "support/InstanceFront.h"
#include "support/MalformedInstances.h"
#include "support/ReadInstance.h"
#include "support/RunProgram.h"
#include "tools/InstanceDigest.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

// Two customers: asymmetric matrix, a PRPLIB-like node section.
const std::string& kTwoCustomers = testing::kRoadTwoCustomers;

using testing::Read;

// The road reader counts nodes, depot included, so n customers are asked for as n + 1.
Read readText(const std::string& text, int customers) {
    return testing::readInstanceText(readRoadInstance, "instance.txt", text, customers,
                                     customers + 1);
}

// lineNumber counts from 1, like the line numbers in the reader's messages, and must name a line
// that exists, because the vector access is not checked. An empty replacement leaves an empty
// line, so the lines after it keep their numbers.
std::string replaceLine(const std::string& text, int lineNumber, const std::string& with) {
    auto lines = testing::splitLines(text);
    lines[lineNumber - 1] = with;
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

TEST(RoadReader, FillsCustomersFromMatrixAndNodeLines) {
    const auto r = readText(kTwoCustomers, 2);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.data.vehicleCapacity, 3650);
    ASSERT_EQ(r.data.customers.size(), 2u);
    const Customer& a = r.data.customers[0];
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.demand, 120);
    EXPECT_DOUBLE_EQ(a.readyTime, 10.0);
    EXPECT_DOUBLE_EQ(a.dueTime, 18000.0);
    EXPECT_EQ(a.serviceTime, 240);
    EXPECT_EQ(a.speed, 0.0);
    EXPECT_EQ(a.serviceStart, 0.0);
    EXPECT_EQ(std::vector<int32_t>(a.distances.begin(), a.distances.end()),
              (std::vector<int32_t>{0, 300}));
    // Row k column 0 is the way back, row 0 column k the way out.
    EXPECT_EQ(a.distanceToDepot, 110);
    EXPECT_EQ(a.distanceFromDepot, 100);
    EXPECT_EQ(r.data.customers[1].distanceToDepot, 210);
    EXPECT_EQ(r.data.customers[1].distanceFromDepot, 200);
    // distanceMatrix keeps the depot at index 0, so [2][1] is the way from customers[1] to
    // customers[0].
    EXPECT_EQ(r.data.distanceMatrix[2][1], 310);
}

// Lines whose digits do not stand in fields of their own ("x120y0", 600.5,
// -120) are refused: see the table of malformed instances.
TEST(RoadReader, NodeLinesUseTheLastFourFields) {
    // The first field is the node number and the last four are the data; what stands between is
    // the name, which may hold spaces and digits or be absent. In the line with "Great 2 Town  99"
    // the 99 still belongs to the name, because +120, 0, 18000 and 600 are the last four fields.
    struct Case {
        const char* line;
        int demand;
        double ready, due;
        int service;
    } cases[] = {
        {"1 Some_Town 120 0 18000 600", 120, 0, 18000, 600},
        {"1 120 0 18000 600", 120, 0, 18000, 600},  // no name
        {"1\t  Great 2 Town  99\t+120\t0\t18000\t600", 120, 0, 18000, 600},
        {"1 A 0 0 0 0", 0, 0, 0, 0},
        {"1 A 829 26903 26903 2147483647", 829, 26903, 26903, 2147483647},
    };
    for (const auto& c : cases) {
        const auto r = readText(replaceLine(kTwoCustomers, 14, c.line), 2);
        ASSERT_TRUE(r.ok) << c.line << ": " << r.err;
        const Customer& a = r.data.customers[0];
        EXPECT_EQ(a.demand, c.demand) << c.line;
        EXPECT_DOUBLE_EQ(a.readyTime, c.ready) << c.line;
        EXPECT_DOUBLE_EQ(a.dueTime, c.due) << c.line;
        EXPECT_EQ(a.serviceTime, c.service) << c.line;
    }
}

TEST(RoadReader, LayoutQuirks) {
    // One empty line before the depot line (as in the Kramer sets) reads the same.
    std::string oneEmpty = kTwoCustomers;
    oneEmpty.erase(oneEmpty.find("\n\n0\t Depot"), 1);
    EXPECT_TRUE(readText(oneEmpty, 2).ok);
    // The line after the depot line is never parsed.
    EXPECT_TRUE(readText(replaceLine(kTwoCustomers, 13, "anything 1 2"), 2).ok);
    // Extra integers on matrix rows are ignored; CR LF line ends are accepted.
    auto longRows = replaceLine(kTwoCustomers, 7, "0\t100\t200\t999\t");
    const auto r = readText(longRows, 2);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data.customers[0].distanceFromDepot, 100);
    std::string crlf;
    for (const auto& l : testing::splitLines(kTwoCustomers))
        crlf += l + "\r\n";
    EXPECT_TRUE(readText(crlf, 2).ok);
    // n = 1 reads a 2 x 2 matrix from a larger file; the single distance is the diagonal.
    const auto one = readText(
        "1\n\n6350\t3650\n\n20\t90\n\n0\t5\t\n6\t0\t\n\n\n0 D 0 0 32400 0\n\n1 A 5 1 2 3\n", 1);
    ASSERT_TRUE(one.ok) << one.err;
    ASSERT_EQ(one.data.customers[0].distances.size(), 1u);
    EXPECT_EQ(one.data.customers[0].distances[0], 0);
}

TEST(RoadReader, MalformedFilesAreReportedWithFileAndLine) {
    const std::string text = kTwoCustomers;
    auto truncateAfterLine = [&](int lines) {
        std::string out;
        auto all = testing::splitLines(text);
        for (int k = 0; k < lines; ++k)
            out += all[k] + "\n";
        return out;
    };
    // The asked count in a message leaves the depot out: readText passes 4 for 3 customers, and
    // the message says 3 asked.
    struct Case {
        std::string name;
        std::string text;
        int customers;
        std::string message;
    } cases[] = {
        {"short matrix row", replaceLine(text, 8, "110\t0\t"), 2,
         "line 8: row 1 of the distance matrix holds 2 integers, 3 expected"},
        {"node line with four fields", replaceLine(text, 15, "Beta 300 20 19000"), 2,
         "line 15: the line of node 2 holds 4 fields, expected are the node number"},
        {"missing last customer", truncateAfterLine(14), 2,
         "line 15: the file ends here, the line of node 2 expected"},
        {"three empty lines: the third is the depot line", replaceLine(text, 12, ""), 2,
         "line 12: the depot line holds 0 fields"},
        {"no capacity", replaceLine(text, 3, "6350"), 2, "line 3: two numbers expected"},
        {"more customers asked than the file has", text, 3,
         "line 1: the file describes 2 customers, 3 asked"},
        {"empty file", "", 2, "line 1: the file ends here"},
        {"number too large", replaceLine(text, 14, "1 A 99999999999 1 2 3"), 2,
         "line 14: the line of node 1: demand \"99999999999\" does not fit"},
    };
    for (const auto& c : cases) {
        const auto r = readText(c.text, c.customers);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.err.find("Unreadable instance file"), std::string::npos) << c.name;
        EXPECT_NE(r.err.find("instance.txt"), std::string::npos) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(r.data.customers.empty()) << c.name;
    }
}

// Three customers, and the same file cut by hand to its first two and to none.
const char* const kThreeCustomers =
    "3\n\n6350\t3650\n\n20\t90\n\n"
    "0\t100\t200\t400\t\n"
    "110\t0\t300\t500\t\n"
    "210\t310\t0\t600\t\n"
    "410\t510\t610\t0\t\n"
    "\n\n"
    "0\t Depot                              0\t\t0\t\t32400\t\t0\n"
    "\n"
    "1\t Alpha                              120\t\t10\t\t18000\t\t240\n"
    "2\t Beta                               300\t\t20\t\t19000\t\t600\n"
    "3\t Gamma                              50\t\t30\t\t20000\t\t100\n";
const char* const kThreeCutToTwo =
    "2\n\n6350\t3650\n\n20\t90\n\n"
    "0\t100\t200\t\n"
    "110\t0\t300\t\n"
    "210\t310\t0\t\n"
    "\n\n"
    "0\t Depot                              0\t\t0\t\t32400\t\t0\n"
    "\n"
    "1\t Alpha                              120\t\t10\t\t18000\t\t240\n"
    "2\t Beta                               300\t\t20\t\t19000\t\t600\n";
const char* const kThreeCutToNone =
    "0\n\n6350\t3650\n\n20\t90\n\n"
    "0\t\n"
    "\n\n"
    "0\t Depot                              0\t\t0\t\t32400\t\t0\n";

TEST(RoadReader, FewerCustomersReadAsTheFileCutToThem) {
    // Both layouts: two empty lines after the matrix (PRPLIB), or one (Kramer sets).
    auto oneEmptyLine = [](std::string text) {
        text.erase(text.find("\n\n0\t Depot"), 1);
        return text;
    };
    for (const bool kramer : {false, true}) {
        // The conditional turns the const char* into a std::string, so both layouts give the same
        // type.
        auto layout = [&](const char* text) { return kramer ? oneEmptyLine(text) : text; };
        for (const auto& [cut, k] : {std::pair{kThreeCutToTwo, 2}, std::pair{kThreeCutToNone, 0}}) {
            // The same k is asked of the long file and of the cut one; k = 0 passes a count of 1,
            // the depot alone.
            const auto front = readText(layout(kThreeCustomers), k);
            const auto expected = readText(layout(cut), k);
            ASSERT_TRUE(front.ok) << front.err;
            ASSERT_TRUE(expected.ok) << expected.err;
            ASSERT_EQ(front.data.customers.size(), static_cast<std::size_t>(k));
            EXPECT_EQ(instanceDigest(front.data), instanceDigest(expected.data))
                << k << " customers, kramer " << kramer;
        }
    }
    // Equal digests would not show a mistake that both reads share, so one customer is checked by
    // its numbers.
    const auto two = readText(kThreeCustomers, 2);
    const Customer& beta = two.data.customers[1];
    EXPECT_EQ(beta.demand, 300);
    // Row 2 is 210, 310, 0, 600: the first is the way back to the depot and 600 leads to Gamma,
    // who was not asked for.
    EXPECT_EQ(std::vector<int32_t>(beta.distances.begin(), beta.distances.end()),
              (std::vector<int32_t>{310, 0}));
    EXPECT_EQ(beta.distanceFromDepot, 200);
    // All three agree with the file cut in code.
    const auto all = readText(kThreeCustomers, 3);
    EXPECT_EQ(instanceDigest(two.data), instanceDigest(testing::frontOf(all.data, 2)));
}

// Line 1 is the file's customer count. A first line without one (a title)
// reads as before: the file describes exactly the customers asked for.
TEST(RoadReader, FileWithoutCountOnLineOneHoldsExactlyTheCustomersAsked) {
    const auto titled = readText(replaceLine(kTwoCustomers, 1, "Two towns"), 2);
    const auto counted = readText(kTwoCustomers, 2);
    ASSERT_TRUE(titled.ok) << titled.err;
    EXPECT_EQ(instanceDigest(titled.data), instanceDigest(counted.data));
    const auto fewer = readText(replaceLine(kTwoCustomers, 1, "Two towns"), 1);
    EXPECT_FALSE(fewer.ok);
    EXPECT_NE(fewer.err.find("line 9: the depot line holds 3 fields"), std::string::npos)
        << fewer.err;
}

TEST(RoadReader, MissingFileSaysSoAndLeavesTheDataUntouched) {
    InstanceData data = prepareInstanceData(3);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(readRoadInstance("/nonexistent/instance.txt", 3, data));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Unable to open instance, please check path.\n");
    EXPECT_TRUE(data.customers.empty());
    EXPECT_EQ(data.vehicleCapacity, 0);
}

TEST(RoadReader, ReadsGeneratedInstances) {
    GeneratorOptions options;
    options.customers = 12;
    options.seed = 5;
    const auto generated = generateInstance(options);
    const auto r = readText(roadFormat(generated), 12);
    ASSERT_TRUE(r.ok) << r.err;
    for (int k = 1; k <= 12; ++k) {
        const Customer& c = r.data.customers[k - 1];
        EXPECT_EQ(c.demand, generated.demand[k]);
        EXPECT_DOUBLE_EQ(c.dueTime, generated.dueTime[k]);
        EXPECT_EQ(c.distanceFromDepot, generated.distances[0][k]);
        // k % 12 is the zero-based index of the next customer, with the last wrapping round to the
        // first: k = 3 compares distances[3] with column 4, k = 12 compares distances[0] with
        // column 1. The diagonal is thus never the value compared.
        EXPECT_EQ(c.distances[(k % 12)], generated.distances[k][(k % 12) + 1]);
    }
}

TEST(RoadReader, ReadsEveryBenchmarkInstance) {
    const std::filesystem::path folder = std::filesystem::path(FLEET_SHARED_DATA) / "prplib";
    // A missing folder skips the test instead of failing it; a folder that is there must be
    // complete, as the count at the end requires.
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "benchmark instances not found at " << folder;
    }
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.rfind("UK", 0) != 0)
            continue;
        std::ifstream in(entry.path());
        int n = 0;
        in >> n;
        ASSERT_GT(n, 0) << name;
        InstanceData data = prepareInstanceData(n + 1);
        ::testing::internal::CaptureStderr();
        const bool ok = readRoadInstance(entry.path().string(), n + 1, data);
        // The capture is ended before the assertion, which leaves the test on failure and would
        // otherwise leave standard error captured.
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << name << ": " << err;
        ASSERT_EQ(static_cast<int>(data.customers.size()), n) << name;
        EXPECT_EQ(data.vehicleCapacity, 3650) << name;
        for (const Customer& c : data.customers) {
            // These files set the service time to twice the demand, like 240 for 120 in the texts
            // above, so a field read from the wrong column shows up here.
            EXPECT_EQ(c.serviceTime, 2 * c.demand) << name << " customer " << c.id;
            EXPECT_LE(c.readyTime, c.dueTime) << name << " customer " << c.id;
        }
        ++files;
    }
    EXPECT_EQ(files, 540);
}

}  // namespace
}  // namespace fleet
