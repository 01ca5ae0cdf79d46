#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "labelling/SearchFixtures.h"
#include "labelling/SplitSearch.h"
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
    // One search, or one split into `parts` on as many threads.
    bool run(SearchStatistics& stats, int parts = 1) {
        routes.clear();
        const PricingDuals duals = testing::dualsOf(std::vector<double>(18, -300.0));
        if (parts == 1)
            return testing::searchRoutes(input, ring, duals, routes, {}, {}, &stats);
        const ArcDecisions none;
        SearchCall how;
        how.graph = &ring;
        how.decisions = &none;
        how.duals = &duals;
        SplitSearch split(input, parts);
        return split.run(how, routes, &stats);
    }
    SearchInput input;
    BitMatrix ring = BitMatrix(18, std::vector<bool>(18, false));
    RouteList routes;
};

TEST(SearchStop, StopRequestEndsTheSearchAtItsNextClockReading) {
    // Split, every part stops at its own first reading; only the calling
    // thread calls the clock callback, which may reach SCIP.
    for (const int parts : {1, 3}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        RingSearch s;
        // The cadence a run uses: the request is seen within a thousand labels,
        // and the routes found by then are kept.
        s.input.clockCadence = 1000;
        int readings = 0;
        int elsewhere = 0;  // readings on another thread
        const std::thread::id caller = std::this_thread::get_id();
        s.input.onClockReading = [&] {
            ++readings;
            elsewhere += std::this_thread::get_id() != caller;
        };
        requestStop();
        SearchStatistics stopped;
        const bool complete = s.run(stopped, parts);
        clearStopRequest();
        EXPECT_FALSE(complete);
        EXPECT_GE(stopped.labelsCreated, parts * 999);
        EXPECT_LT(stopped.labelsCreated, parts * (999 + 2));
        EXPECT_FALSE(s.routes.empty());
        EXPECT_GE(readings, 1);
        EXPECT_EQ(elsewhere, 0);
    }
}

}  // namespace
}  // namespace fleet
