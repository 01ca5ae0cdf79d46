/*
 * Checks the arithmetic behind the run's tuning values, mostly on a default Tuning. One test feeds
 * made-up run times to the budget rules, one walks the table of entries and compares it with the
 * printed report, and one tries customer counts on both sides of the size thresholds. None of them
 * needs a solver or a real wait.
 */
#include "run/Tuning.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace fleet {
namespace {

// A run of `limit` seconds that has taken `elapsed`.
Deadline runAt(double elapsed, double limit) {
    // Moves the start into the past instead of sleeping: 20 s elapsed puts it 20000 ms before now.
    return Deadline{clockMilliseconds() - static_cast<long>(elapsed * 1000.0), limit};
}

// Each case is chosen so that the named rule decides. For the dive at 95 of 100 s, a hundredth of
// the limit is 1 s and the minimum is 3 s, yet a tenth of the 5 s left caps it at 0.5 s. For the
// final run at 600 s, a fiftieth is 12 s, cut to 3 s.
TEST(TimeBudget, EachStepsRuleOfTheRunsTime) {
    const Tuning t;
    const struct {
        const char* name;
        TimeBudget budget;
        double elapsed;
        double limit;
        double seconds;
    } cases[] = {
        {"construction: a tenth of what is left", t.construction.time, 0.0, 60.0, 6.0},
        {"final run: a fiftieth of the limit", t.restrictedMaster.finalRun, 60.0, 60.0, 1.2},
        {"final run: at least 0.2 s", t.restrictedMaster.finalRun, 5.0, 5.0, 0.2},
        {"final run: at most 3 s", t.restrictedMaster.finalRun, 600.0, 600.0, 3.0},
        {"restricted master: a tenth of the time so far", t.restrictedMaster.time, 20.0, 1000.0,
         2.0},
        {"restricted master: at most 10 s", t.restrictedMaster.time, 500.0, 10000.0, 10.0},
        {"restricted master: a twentieth of what is left", t.restrictedMaster.time, 50.0, 70.0,
         1.0},
        {"dive: at least 3 s", t.dive.time, 1.0, 100.0, 3.0},
        {"dive: a hundredth of the limit", t.dive.time, 1.0, 1000.0, 10.0},
        {"dive: a tenth of what is left", t.dive.time, 95.0, 100.0, 0.5},
    };
    for (const auto& c : cases) {
        // The clock runs on between runAt and this call; where a tenth of the time counts, 0.01 s
        // absorbs a delay of about 100 ms.
        EXPECT_NEAR(budgetSeconds(c.budget, runAt(c.elapsed, c.limit)), c.seconds, 0.01) << c.name;
    }
}

TEST(Tuning, EveryValueHasOneNameADefaultInRangeAndAReason) {
    Tuning t;
    std::set<std::string> names;
    for (const TuningEntry& e : tuningEntries(t)) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_EQ(std::string(e.name).rfind("fleet/", 0), 0u) << e.name;
        EXPECT_NE(std::string(e.reason), "") << e.name;
        // Exactly one of the two pointers must be set. This is an ASSERT because the next line
        // dereferences whichever is not null.
        ASSERT_NE(e.real == nullptr, e.integer == nullptr) << e.name;
        const double value = e.real != nullptr ? *e.real : *e.integer;
        EXPECT_LE(e.least, value) << e.name;
        EXPECT_LE(value, e.most) << e.name;
    }
    // The report lists each once, as "name = value" after its reason.
    std::istringstream report(tuningReport(t));
    std::string line;
    std::size_t values = 0;
    while (std::getline(report, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        ++values;
        // A line without " = " is looked up whole and so fails here.
        EXPECT_EQ(names.count(line.substr(0, line.find(" = "))), 1u) << line;
    }
    // Catches an entry left out of the report, which the lookup above cannot notice.
    EXPECT_EQ(values, names.size());
}

// Smoothing and the construction's steps each start at their own size; the
// other values pass as they are.
TEST(Tuning, StepsForLargeInstancesStartAtTheirSizes) {
    Tuning given;
    // The thresholds differ, so sizes 30 to 39 show smoothing on while the refinements are still
    // 0. Both are inclusive: 29 gives 0 and 30 gives 1. `stabilise.on` keeps its default here,
    // which the expected ones rely on.
    given.stabilise.fromCustomers = 30;
    given.construction.refineFromCustomers = 40;
    given.construction.refinements = 7;
    struct Case {
        int customers;
        int32_t stabilise;
        int32_t refinements;
    };
    for (const Case c : {Case{10, 0, 0}, Case{29, 0, 0}, Case{30, 1, 0}, Case{39, 1, 0},
                         Case{40, 1, 7}, Case{100, 1, 7}}) {
        const Tuning sized = tuningForSize(given, c.customers);
        EXPECT_EQ(sized.stabilise.on, c.stabilise) << c.customers;
        EXPECT_EQ(sized.construction.refinements, c.refinements) << c.customers;
        EXPECT_EQ(sized.stabilise.probeCentre, given.stabilise.probeCentre);
        EXPECT_EQ(sized.construction.attempts, given.construction.attempts);
    }
    // Switched off, a step stays off at every size.
    given.stabilise.on = 0;
    EXPECT_EQ(tuningForSize(given, 100).stabilise.on, 0);
}

}  // namespace
}  // namespace fleet
