/*
 * Feeds broken benchmark files to the road and maritime readers and checks that they refuse them
 * with the exact message. A parameterised test runs over the shared list of faults, a second test
 * shows that the unbroken base texts read well, and a third asks for a count near the limit of
 * int. The first two go through the readInstanceText helper, while the third calls the stream
 * readers directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "instance/InstanceData.h"
#include "support/MalformedInstances.h"
#include "support/ReadInstance.h"

namespace fleet {
namespace {

using testing::MalformedInstance;

class Malformed : public ::testing::TestWithParam<MalformedInstance> {};

TEST_P(Malformed, ReaderRefusesTheFileNamingPlaceAndFault) {
    const MalformedInstance& c = GetParam();
    const auto r = c.road ? testing::readInstanceText(readRoadInstance, "instance.txt", c.text,
                                                      c.customers, c.customers + 1)
                          : testing::readInstanceText(readMaritimeInstance, "instance.txt", c.text,
                                                      c.customers, c.customers);
    EXPECT_FALSE(r.ok);
    // The message names the file by its full path, whose folder part is not known here, so the
    // beginning and the end are compared separately.
    const std::string start = "Unreadable instance file ";
    const std::string end = "/instance.txt: " + c.message + "\n";
    EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
    // Sizes are unsigned: without this check a shorter message would make the subtraction below
    // wrap around.
    ASSERT_GE(r.err.size(), end.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - end.size()), end);
    EXPECT_TRUE(r.data.customers.empty());
}

// The same files with their faults mended read well: each case breaks only
// what its message names.
TEST(Malformed, BaseFilesReadWell) {
    for (const bool road : {true, false}) {
        const auto r = road ? testing::readInstanceText(readRoadInstance, "instance.txt",
                                                        testing::kRoadTwoCustomers, 2, 3)
                            : testing::readInstanceText(readMaritimeInstance, "instance.txt",
                                                        testing::kSeaTwoCustomers, 2, 2);
        EXPECT_TRUE(r.ok) << r.err;
        EXPECT_EQ(r.data.customers.size(), 2u);
    }
}

// The readers size what they keep by what the file holds: a count that no
// file could satisfy is refused, not allocated for.
TEST(Malformed, HugeCountAskedOfASmallFileIsRefusedWithoutAllocatingForIt) {
    // One below the largest int, so that huge + 1, the road reader's node count, is 2147483647 and
    // does not overflow.
    const int huge = std::numeric_limits<int32_t>::max() - 1;
    struct Case {
        bool road;
        std::string text;
        std::string message;
    } cases[] = {
        {true, testing::kRoadTwoCustomers,
         "line 1: the file describes 2 customers, 2147483646 asked"},
        {true, testing::withLine(testing::kRoadTwoCustomers, 1, "Two towns"),
         "line 7: row 0 of the distance matrix holds 3 integers, 2147483647 expected"},
        {false, testing::kSeaTwoCustomers,
         "list 1 (header), value 1 (customers): the file describes 2 customers, 2147483646 "
         "asked"},
    };
    for (const auto& c : cases) {
        // Left empty on purpose of size: preparing it for the asked count would itself need the
        // huge allocation.
        InstanceData data;
        std::istringstream in(c.text);
        ::testing::internal::CaptureStderr();
        const bool ok = c.road ? readRoadInstanceFrom(in, "instance.txt", huge + 1, data)
                               : readMaritimeInstanceFrom(in, "instance.txt", huge, data);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_EQ(err, "Unreadable instance file instance.txt: " + c.message + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Malformed, ::testing::ValuesIn(testing::malformedInstances()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fleet
