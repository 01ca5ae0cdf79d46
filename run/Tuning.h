#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/Clock.h"

namespace fleet {

// A share of the run's time for one step: the larger of `ofElapsed` of the
// time so far, `ofLimit` of the limit and `atLeast` seconds (no floor when all
// three are 0), then at most `atMost` seconds and, when `ofLeft` is set, that
// share of the time left.
struct TimeBudget {
    double ofLeft = 0.0;
    double ofElapsed = 0.0;
    double ofLimit = 0.0;
    double atLeast = 0.0;
    double atMost = 1e20;  // no cap
};

double budgetSeconds(const TimeBudget& budget, const Deadline& run);

// The choices of the search, the bounds, the rounds of a pricing call, the
// heuristics and the cuts that trade time for quality. Each is a SCIP
// parameter of its own (see tuningEntries), written to the log of every run
// and settable from a settings file; the defaults are the values measured
// best on the benchmark instances.
struct SearchTuning {
    int32_t heuristicLabels = 20000;
    int32_t clockCadence = 1000;
    int32_t poolIndex = 2048;
    int32_t ngSize = 0;
};

struct BoundTuning {
    double work = 1.2e7;
    double workPerArc = 2e4;
    int32_t workCustomers = 25;
    int32_t buildAfter = 2000;
    double leastWork = 5e5;
    double workPerLabel = 200.0;
    int32_t clockSlots = 1024;
    int32_t neighbours = 8;
};

struct ThreadTuning {
    int32_t splitLabels = 20000;
};

struct RoundTuning {
    int32_t heuristicRounds = 3;
    double exactShare = 0.25;
    int32_t probeEvery = 5;
    double probeAfter = 2e6;
    int32_t probeLabels = 200000;
    int32_t probeSteps = 8;
    double probeReach = 0.5;
};

// Smoothing of the duals the heuristic rounds price with: a share `factor` of
// the node's stability centre mixed into the LP's duals, the share adjusted
// call by call from the direction the bound rises in when `automatic` is 1.
// Only from `fromCustomers` customers on: below, the root converges at the
// LP's duals in seconds.
struct StabiliseTuning {
    int32_t on = 1;
    int32_t fromCustomers = 40;
    double factor = 0.2;
    int32_t automatic = 1;
    int32_t probeCentre = 1;
    int32_t labels = 2000000;
};

struct ConstructionTuning {
    int32_t attempts = 24;
    int32_t successes = 4;
    int32_t packSteps = 50;
    int32_t packTries = 8;
    int32_t refinements = 4000;
    int32_t refineFromCustomers = 40;
    TimeBudget time{0.1};
};

struct RestrictedMasterTuning {
    int32_t freshDivisor = 4;
    double spacing = 10.0;
    TimeBudget time{0.05, 0.1, 0.0, 0.2, 10.0};
    TimeBudget finalRun{0.0, 0.0, 0.02, 0.2, 3.0};
};

struct DiveTuning {
    int32_t pricingRounds = 200;
    int32_t backtracks = 3;
    double spacing = 5.0;
    TimeBudget time{0.1, 0.1, 0.01, 3.0};
};

struct CutTuning {
    int32_t perRound = 20;
    int32_t rounds = 50;
    int32_t subsetRows = 64;
    double tailingOff = 5e-4;
    double minViolation = 0.05;
    int32_t memory = 0;
};

// Finishing at a small root gap: reduced-cost arc fixing, and enumeration of
// every route that can still be in a better solution into the master, after
// which the tree runs without pricing. Each runs when the root's relative gap
// is at most its `gap`, again only once the threshold has fallen to `again`
// of the last one's, and gives up past its limits: the fixing search past
// `labels` or `labelShare` times the last exact search's, whichever is more;
// the enumeration past `labels` or `labelShare` times the fixing search's
// (but no fewer than `leastLabels`), whichever is less.
struct FixingTuning {
    int32_t on = 0;
    double gap = 0.015;
    int32_t labels = 1000000;
    double labelShare = 1.6;
    double again = 0.8;
};

struct EnumerateTuning {
    int32_t on = 1;
    double gap = 0.015;
    int32_t labels = 1000000;
    double labelShare = 1.0;
    int32_t leastLabels = 100000;
    int32_t routes = 20000;
};

struct Tuning {
    SearchTuning search;
    BoundTuning bounds;
    RoundTuning rounds;
    ThreadTuning threads;
    StabiliseTuning stabilise;
    ConstructionTuning construction;
    RestrictedMasterTuning restrictedMaster;
    DiveTuning dive;
    CutTuning cuts;
    FixingTuning fixing;
    EnumerateTuning enumerate;
};

// One tuning value as a parameter: its SCIP name, the one-line reason for its
// default, its range, and the field it sets (one of the two pointers).
struct TuningEntry {
    const char* name;
    const char* reason;
    double* real = nullptr;
    int32_t* integer = nullptr;
    double least = 0.0;
    double most = 0.0;
};

// Every tuning value of `tuning`, in the order the log lists them.
std::vector<TuningEntry> tuningEntries(Tuning& tuning);

// The tuning a run of `customers` customers works with: the steps that pay
// only on large instances off below their sizes. The log shows the settings
// as given, so that its lines fit any instance.
Tuning tuningForSize(const Tuning& tuning, int customers);

// The values as lines of a settings file, each with its reason.
std::string tuningReport(const Tuning& tuning);

}  // namespace fleet
