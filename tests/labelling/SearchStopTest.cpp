#include <gtest/gtest.h>

#include <vector>

#include "labelling/SearchFixtures.h"
#include "run/Clock.h"

namespace fleet {
namespace {

using testing::readGenerated;
using testing::searchInputFor;

TEST(Deadline, CountsMillisecondsAndStopRequests) {
    const long now = clockMilliseconds();
    // 1.5 s into a 1 s limit: whole seconds would still say 1, not past 1.
    EXPECT_TRUE((Deadline{now - 1500, 1.0}.passed()));
    EXPECT_FALSE((Deadline{now - 500, 1.0}.passed()));
    EXPECT_NEAR((Deadline{now - 500, 1.0}.secondsLeft()), 0.5, 0.25);
    EXPECT_FALSE(Deadline{}.passed());

    requestStop();
    EXPECT_TRUE(stopRequested());
    EXPECT_TRUE(Deadline{}.passed());
    clearStopRequest();
    EXPECT_FALSE(Deadline{}.passed());
}

// Windows that never close and a ring where each customer leads to the next
// two: a search of well over a hundred thousand labels (SearchTest), each
// expansion handing out at most two numbers.
struct RingSearch {
    RingSearch() {
        const GeneratorOptions o = testing::openWindows(2, 18);
        input = searchInputFor(readGenerated(generateInstance(o), Fleet::Road), Fleet::Road);
        for (int i = 0; i < 18; ++i)
            ring[i][i] = ring[i][(i + 1) % 18] = ring[i][(i + 2) % 18] = true;
    }
    bool run(SearchStatistics& stats) {
        routes.clear();
        return testing::searchRoutes(input, ring, testing::dualsOf(std::vector<double>(18, -300.0)),
                                     routes, {}, {}, &stats);
    }
    SearchInput input;
    BitMatrix ring = BitMatrix(18, std::vector<bool>(18, false));
    RouteList routes;
};

TEST(SearchStop, StopRequestEndsTheSearchAtItsNextClockReading) {
    RingSearch s;
    // The cadence a run uses: the request is seen within a thousand labels,
    // and the routes found by then are kept.
    s.input.clockCadence = 1000;
    requestStop();
    SearchStatistics stopped;
    const bool complete = s.run(stopped);
    clearStopRequest();
    EXPECT_FALSE(complete);
    EXPECT_GE(stopped.labelsCreated, 999);
    EXPECT_LT(stopped.labelsCreated, 999 + 2);
    EXPECT_FALSE(s.routes.empty());
}

}  // namespace
}  // namespace fleet
