#pragma once

namespace fleet {

// How the fleet size of the command line binds a run: every solution uses
// exactly that many routes, at most that many, or the run looks for the
// smallest fleet with a solution (each try an exact one).
enum class FleetRule { Exact, AtMost, Smallest };

// The number of routes a solution of the master may use: the fleet row's range.
struct FleetSize {
    int fewest = 0;
    int most = 0;

    static FleetSize exactly(int v) { return {v, v}; }
    static FleetSize atMost(int v) { return {0, v}; }
    static FleetSize of(FleetRule rule, int v) {
        return rule == FleetRule::AtMost ? atMost(v) : exactly(v);
    }
};

}  // namespace fleet
