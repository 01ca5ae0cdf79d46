#include "run/MemoryWatch.h"

#include <gtest/gtest.h>

namespace fleet {
namespace {

constexpr long long kMiB = 1024LL * 1024LL;

// The floor is a thirty-second of the machine, or a quarter of what was free
// at the start where that is less; unknown figures set no floor.
TEST(MemoryWatch, MachineFloorFollowsTheMachineAndWhatWasFree) {
    struct Case {
        MachineMemory start;
        long long floor;
    };
    const Case cases[] = {
        {{32768 * kMiB, 30000 * kMiB}, 1024 * kMiB},  // a large machine, mostly free
        {{32768 * kMiB, 2000 * kMiB}, 500 * kMiB},    // already crowded at the start
        {{32768 * kMiB, 0}, 0},                       // nothing free: no floor above zero
        {{-1, 30000 * kMiB}, -1},                     // no MemTotal line
        {{32768 * kMiB, -1}, -1},                     // no MemAvailable line
        {{0, 0}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(machineFloor(c.start), c.floor)
            << "total " << c.start.total << " available " << c.start.available;
    }
}

TEST(MemoryWatch, StopsOnlyBelowAKnownFloor) {
    EXPECT_TRUE(belowMachineFloor(100 * kMiB, 1024 * kMiB));
    EXPECT_FALSE(belowMachineFloor(1024 * kMiB, 1024 * kMiB));
    EXPECT_FALSE(belowMachineFloor(4096 * kMiB, 1024 * kMiB));
    EXPECT_FALSE(belowMachineFloor(-1, 1024 * kMiB));  // meminfo unreadable now
    EXPECT_FALSE(belowMachineFloor(0, -1));            // no floor
    EXPECT_FALSE(belowMachineFloor(0, 0));             // a zero floor never trips
}

}  // namespace
}  // namespace fleet
