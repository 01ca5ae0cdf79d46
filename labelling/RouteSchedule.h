#pragma once

#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/Label.h"

namespace fleet {

// Times at one customer of a route.
struct ScheduledStop {
    double arrival = 0.0;
    double start = 0.0;  // of service
    double departure = 0.0;
    double waiting = 0.0;  // start - arrival
};

// One leg: legs[k] enters stop k, the last leg returns to the depot.
struct ScheduledLeg {
    int32_t distance = 0;
    double speed = 0.0;
    int32_t load = 0;  // on board while driving it
    double travelTime = 0.0;
};

// Which step of the cost code set the route's cost.
enum class CostSource {
    Unpriced,       // no step set it: such a route never becomes a column
    PathSchedule,   // the schedule the extension wrote, the way back at its fixed speed
    SpeedUpStep,    // a step of the curve builder that drove the end of the path faster
    NotExtendable,  // the extension refused the sequence, so there is no schedule
    ClosingTime,    // the end of the path and the way back sped up to be back when the depot closes
};

// The schedule that a route's cost was computed from, with the cost that the
// cost code gives the route. The depot is left at time 0.
struct RouteSchedule {
    CostSource source = CostSource::Unpriced;
    int step = -1;  // SpeedUpStep, ClosingTime: the position of that step among the builder's
                    // steps (-1: the extension's own schedule)
    std::vector<ScheduledStop> stops;
    std::vector<ScheduledLeg> legs;
    double returnTime = 0.0;
    double routeCost = 0.0;
};

// Rebuilds a route (customer ids in visiting order) the way the search builds
// its labels: one extension per customer, then the cost curve, with zero duals
// (a route's cost does not depend on them). From what the curve builder did
// when it set the route cost, it returns the schedule behind that cost: the
// extension's own schedule, or that schedule with the stretches the builder
// sped up, each from its start position and start time, up to and including
// the stretch at the speed the cost priced; or, for a route that the depot's
// closing time made faster, the stretches up to the point where it is back
// just in time, with the way back at the speed that makes it so.
RouteSchedule scheduleBehindCost(const std::vector<Customer>& customers,
                                 const std::vector<int>& customerIds, const CostModel& model,
                                 const BitMatrix& lowerSpeedArcs);

}  // namespace fleet
