/*
 * Checks readMaritimeInstance on a small ship file written as text, on a larger one from the
 * instance generator and on a path that does not exist. Each text goes through readText, which
 * returns the verdict (ok), the message (err) and the filled InstanceData (data). Faulty texts are
 * edited copies of kTwoCustomers, so the search strings in the tests depend on its exact wording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance/InstanceData.h"
#include "support/ReadInstance.h"
#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

// Two customers, one list per line with names in front.
const char* const kTwoCustomers =
    "header = [2, 40, 7, 8, 20];\n"
    "demand = [99, 5, 6];\n"
    "ready = [99, 10, 20];\n"
    "due = [500, 300, 150.9];\n"
    "service = [99, 1.5, 4];\n"
    "distance = [\n"
    "  [0, 77, 88],\n"
    "  [11, 0, 12],\n"
    "  [21, 22, 0]\n"
    "];\n";

using testing::Read;

// Both counts leave the depot out, while the helper for the road reader passes customers + 1 as
// the second. The name ships.txt is what the error tests look for in err.
Read readText(const std::string& text, int customers) {
    return testing::readInstanceText(readMaritimeInstance, "ships.txt", text, customers, customers);
}

TEST(MaritimeReader, FillsHeaderAndCustomers) {
    const auto r = readText(kTwoCustomers, 2);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.data.vehicleCapacity, 40);
    EXPECT_EQ(r.data.upperSpeed, 20);
    ASSERT_EQ(r.data.customers.size(), 2u);
    // Entry 0 of each list is the depot's, so customer 0 takes entry 1: demand 5 from [99, 5, 6],
    // due time 300 from [500, 300, 150.9].
    const Customer& a = r.data.customers[0];
    const Customer& b = r.data.customers[1];
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.demand, 5);
    EXPECT_DOUBLE_EQ(a.readyTime, 10);
    EXPECT_DOUBLE_EQ(a.dueTime, 300);
    EXPECT_EQ(a.serviceTime, 1);       // 1.5 reads as 1
    EXPECT_DOUBLE_EQ(b.dueTime, 150);  // the fraction is cut off
    EXPECT_EQ(std::vector<int32_t>(a.distances.begin(), a.distances.end()),
              (std::vector<int32_t>{0, 12}));
    // Both depot distances come from the customer's own row; row 0 is not used.
    EXPECT_EQ(a.distanceToDepot, 11);
    EXPECT_EQ(a.distanceFromDepot, 11);
    // Row 0 holds 77 and 88, which stand nowhere else, so a read from it would show here.
    EXPECT_EQ(b.distanceFromDepot, 21);
}

TEST(MaritimeReader, DepotEntriesReachNoCustomer) {
    std::string changed = kTwoCustomers;
    // Only the three characters [99 are replaced; the 5 in the search string picks the demand list
    // out of the three that start with 99.
    changed.replace(changed.find("[99, 5"), 3, "[1");
    changed.replace(changed.find("[0, 77, 88]"), 11, "[5, 6, 7]");
    const auto r = readText(changed, 2);
    const auto base = readText(kTwoCustomers, 2);
    ASSERT_TRUE(r.ok && base.ok);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(r.data.customers[k].demand, base.data.customers[k].demand);
        EXPECT_EQ(r.data.customers[k].distanceFromDepot, base.data.customers[k].distanceFromDepot);
    }
}

TEST(MaritimeReader, LargerFileReadWithFewerCustomersUsesTheFirstValues) {
    const auto generated = generateInstance(maritimeOptions(3, 30));
    const auto r = readText(maritimeFormat(generated), 10);
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.data.customers.size(), 10u);
    for (int k = 1; k <= 10; ++k) {
        const Customer& c = r.data.customers[k - 1];
        EXPECT_EQ(c.demand, generated.demand[k]);
        EXPECT_DOUBLE_EQ(c.readyTime, generated.readyTime[k]);
        EXPECT_EQ(c.serviceTime, generated.serviceTime[k]);
        EXPECT_EQ(c.distanceToDepot, generated.distances[k][0]);
        ASSERT_EQ(c.distances.size(), 10u);
        EXPECT_EQ(c.distances[9], generated.distances[k][10]);
    }
}

TEST(MaritimeReader, ShortListsAreReportedInsteadOfReadAcross) {
    // The text comes in by value, so each case starts from the intact file. A search string that
    // is not found makes replace throw std::out_of_range, so no case can run on unchanged text by
    // mistake.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string text = kTwoCustomers;
    struct Case {
        std::string name;
        std::string text;
        std::string message;
    } cases[] = {
        {"short header", replace(text, "[2, 40, 7, 8, 20]", "[2, 40, 7]"),
         "list 1 (header): holds fewer than 5 values"},
        {"short demand list", replace(text, "[99, 5, 6]", "[99, 5]"),
         "list 2 (demands): holds fewer than 3 values"},
        {"short matrix row", replace(text, "[11, 0, 12]", "[11, 0]"),
         "list 6 (distance matrix), row 1: holds fewer than 3 values"},
        {"missing matrix row", replace(text, ",\n  [21, 22, 0]", ""),
         "list 6 (distance matrix): holds 2 rows, 3 expected"},
        {"no matrix", text.substr(0, text.find("distance")), "list 6 (distance matrix): missing"},
        {"no lists at all", "nothing here", "list 1 (header): missing"},
    };
    for (const auto& c : cases) {
        const auto r = readText(c.text, 2);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.err.find("ships.txt"), std::string::npos) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        // A refused file must leave no customers behind, even when the lists before the faulty one
        // were complete.
        EXPECT_TRUE(r.data.customers.empty()) << c.name;
    }
    // Asking for more customers than the file has is the same fault.
    EXPECT_FALSE(readText(text, 3).ok);
}

TEST(MaritimeReader, MissingFileSaysSo) {
    InstanceData data = prepareInstanceData(3);
    ::testing::internal::CaptureStdout();
    // The message goes to standard output and is compared whole, so the capture has to start
    // before the call.
    EXPECT_FALSE(readMaritimeInstance("/nonexistent/ships.txt", 2, data));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Unable to open instance, please check path.\n");
    EXPECT_TRUE(data.customers.empty());
}

}  // namespace
}  // namespace fleet
