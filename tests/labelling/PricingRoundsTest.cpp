#include "labelling/PricingRounds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fleet {
namespace {

TEST(PricingRounds, WiderRoundsRunWhileTheyAreExpectedToPay) {
    const RoundTuning tuning;  // at most a quarter of the last exact search
    PricingHistory history;
    history.lastExactLabels = 1000;
    history.lastRoundLabels[1] = 100;
    const struct {
        const char* name;
        int round;
        RoundsSoFar soFar;
        double share;
        int64_t lastExact;
        bool runs;
    } cases[] = {
        {"the first round always runs", 0, {true, true, 5000}, 0.6, 1000, true},
        {"a cheap wider round runs", 1, {false, false, 200}, 0.6, 1000, true},
        {"exactly a quarter still runs", 1, {false, false, 250}, 0.6, 1000, true},
        {"more than a quarter does not", 1, {false, false, 251}, 0.6, 1000, false},
        {"nor when it took more last time", 1, {false, false, 10}, 0.6, 300, false},
        {"before any exact search it runs", 1, {false, false, 5000}, 0.6, 0, true},
        {"not once a route is found", 1, {true, false, 10}, 0.6, 1000, false},
        {"not once the time is up", 1, {false, true, 10}, 0.6, 1000, false},
        {"not when it cannot widen the arc set", 1, {false, false, 10}, 1.0, 1000, false},
    };
    for (const auto& c : cases) {
        history.lastExactLabels = c.lastExact;
        EXPECT_EQ(roundRuns(c.round, c.soFar, c.share, history, tuning), c.runs) << c.name;
    }
    EXPECT_DOUBLE_EQ(roundShare(0.6, 0), 0.6);
    EXPECT_DOUBLE_EQ(roundShare(0.6, 2), 0.9);
}

// The probe's factor: the highest point of a concave function on [least, 1]
// by golden-section search, within the interval's shrinkage, whether the peak
// lies inside, at 1, or at the least factor; never more evaluations than asked.
TEST(PricingRounds, TheProbesFactorIsWhereTheConcaveBoundPeaks) {
    const struct {
        double peak;
        int steps;
        double within;
    } cases[] = {{0.63, 12, 0.01}, {0.2, 12, 0.01}, {1.0, 12, 0.01},
                 {0.02, 12, 0.01}, {0.5, 2, 0.3},   {0.9, 6, 0.1}};
    for (const auto& c : cases) {
        int evaluations = 0;
        const auto f = [&](double x) {
            ++evaluations;
            return 100.0 - 50.0 * std::abs(x - c.peak);  // concave, not smooth at its peak
        };
        const Peak p = highestFactor(f, 0.02, c.steps);
        EXPECT_NEAR(p.factor, c.peak, c.within) << "peak " << c.peak << ", " << c.steps << " steps";
        EXPECT_DOUBLE_EQ(p.value, 100.0 - 50.0 * std::abs(p.factor - c.peak));
        EXPECT_EQ(evaluations, c.steps);
        EXPECT_GE(p.factor, 0.02);
        EXPECT_LE(p.factor, 1.0);
    }
}

TEST(PricingRounds, AProbeRunsAfterItsCallsAndLabelsWithoutAnExactSearch) {
    RoundTuning tuning;
    PricingHistory history;
    tuning.probeEvery = 3;
    tuning.probeAfter = 1000;
    history.callsWithoutExact = 2;
    history.labelsWithoutExact = 5000;
    EXPECT_FALSE(probeRuns(history, tuning));
    history.callsWithoutExact = 3;
    EXPECT_TRUE(probeRuns(history, tuning));
    history.labelsWithoutExact = 999;  // the rounds were small: not yet
    EXPECT_FALSE(probeRuns(history, tuning));
    history.labelsWithoutExact = 1000;
    tuning.probeEvery = 0;
    EXPECT_FALSE(probeRuns(history, tuning));
}

TEST(PricingRounds, TableAndRoundsFollowTheLastCall) {
    const BoundTuning tuning;
    const std::size_t few = 100;  // arcs: the finest table is the fixed one
    const std::size_t n = 25;     // customers: the steps per arc as set
    PricingHistory history;
    history.lastSearchLabels = 10;
    EXPECT_EQ(boundsForCall(history, false, tuning, few, n).work, tuning.leastWork);
    history.lastSearchLabels = 10000;
    EXPECT_EQ(boundsForCall(history, false, tuning, few, n).work, 200.0 * 10000);
    history.lastSearchLabels = 1000000;
    EXPECT_EQ(boundsForCall(history, false, tuning, few, n).work, tuning.work);
    history.lastSearchLabels = 10;
    EXPECT_EQ(boundsForCall(history, true, tuning, few, n).work,
              tuning.work);  // Farkas: the finest

    // A graph of many arcs raises the finest table by its arcs, and only that.
    const std::size_t many = 5000;
    EXPECT_EQ(finestWork(tuning, many, n), tuning.workPerArc * 5000);
    EXPECT_EQ(boundsForCall(history, true, tuning, many, n).work, tuning.workPerArc * 5000);
    history.lastSearchLabels = 10000;
    EXPECT_EQ(boundsForCall(history, false, tuning, many, n).work, 200.0 * 10000);
    history.lastSearchLabels = 100000000;
    EXPECT_EQ(boundsForCall(history, false, tuning, many, n).work, tuning.workPerArc * 5000);
    BoundTuning fixed = tuning;
    fixed.workPerArc = 0.0;  // the finest table of earlier builds
    EXPECT_EQ(boundsForCall(history, false, fixed, many, n).work, tuning.work);

    // Beyond 25 customers the steps per arc grow with the customers: 50 take
    // twice those of 25 on the same arcs; 0 keeps them as set.
    EXPECT_EQ(finestWork(tuning, many, 50), 2.0 * tuning.workPerArc * 5000);
    EXPECT_EQ(finestWork(tuning, few, 50), tuning.work);
    BoundTuning flat = tuning;
    flat.workCustomers = 0;
    EXPECT_EQ(finestWork(flat, many, 50), tuning.workPerArc * 5000);

    const RoundTuning rounds;
    EXPECT_EQ(heuristicRounds(rounds, SearchMethod::Bounded, false), 3);
    EXPECT_EQ(heuristicRounds(rounds, SearchMethod::Bounded, true), 1);  // a dive
    EXPECT_EQ(heuristicRounds(rounds, SearchMethod::Basic, false), 1);
}

}  // namespace
}  // namespace fleet
