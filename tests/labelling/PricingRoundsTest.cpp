#include "labelling/PricingRounds.h"

#include <gtest/gtest.h>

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

// The probe's factor walks towards where the bound is highest: on while it
// rises, back by half the step when it falls, never below the least step,
// between 0.01 and 1; a step of 0 keeps the factor.
TEST(PricingRounds, TheProbesFactorWalksUpTheBound) {
    RoundTuning tuning;
    tuning.probeScale = 0.9;
    tuning.probeStep = 0.1;
    ProbeScale s = firstProbeScale(tuning);
    EXPECT_DOUBLE_EQ(s.factor, 0.9);
    const struct {
        double bound;
        double factor;  // after the step
    } walk[] = {
        {100.0, 0.8},   // the first bound always counts as a rise: on down
        {150.0, 0.7},   // rose: on
        {120.0, 0.75},  // fell: back by half the step
        {130.0, 0.8},   // rose: on up
        {125.0, 0.775},  {126.0, 0.75},
        {124.0, 0.7625}, {123.0, 0.7525},  // half of 0.0125 is below the least step, 0.01
        {122.0, 0.7625},                   // which it keeps
    };
    for (const auto& w : walk) {
        stepProbeScale(s, w.bound);
        EXPECT_NEAR(s.factor, w.factor, 1e-12) << "after the bound " << w.bound;
    }
    tuning.probeScale = 1.0;
    ProbeScale top = firstProbeScale(tuning);
    top.step = 0.5;
    stepProbeScale(top, 1.0);
    EXPECT_DOUBLE_EQ(top.factor, 1.0);  // held at 1
    top.step = -2.0;
    stepProbeScale(top, 2.0);
    EXPECT_DOUBLE_EQ(top.factor, 0.01);  // held at the least

    tuning.probeStep = 0.0;
    ProbeScale fixed = firstProbeScale(tuning);
    for (const double bound : {5.0, 1.0, 9.0})
        stepProbeScale(fixed, bound);
    EXPECT_DOUBLE_EQ(fixed.factor, 1.0);

    PricingHistory history;
    tuning.probeEvery = 3;
    history.callsWithoutExact = 2;
    EXPECT_FALSE(probeRuns(history, tuning));
    history.callsWithoutExact = 3;
    EXPECT_TRUE(probeRuns(history, tuning));
    tuning.probeEvery = 0;
    EXPECT_FALSE(probeRuns(history, tuning));
}

TEST(PricingRounds, TableAndRoundsFollowTheLastCall) {
    const BoundTuning tuning;
    PricingHistory history;
    history.lastSearchLabels = 10;
    EXPECT_EQ(boundsForCall(history, false, tuning).work, tuning.leastWork);
    history.lastSearchLabels = 10000;
    EXPECT_EQ(boundsForCall(history, false, tuning).work, 200.0 * 10000);
    history.lastSearchLabels = 1000000;
    EXPECT_EQ(boundsForCall(history, false, tuning).work, tuning.work);
    history.lastSearchLabels = 10;
    EXPECT_EQ(boundsForCall(history, true, tuning).work, tuning.work);  // Farkas: the finest

    const RoundTuning rounds;
    EXPECT_EQ(heuristicRounds(rounds, SearchMethod::Bounded, false), 3);
    EXPECT_EQ(heuristicRounds(rounds, SearchMethod::Bounded, true), 1);  // a dive
    EXPECT_EQ(heuristicRounds(rounds, SearchMethod::Basic, false), 1);
}

}  // namespace
}  // namespace fleet
