#pragma once

#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"

namespace fleet {

struct Label;

// One breakpoint of a label's cost curve: the cost of the label when service at
// its last customer starts at `time`, bought by driving the stretch of length
// `distance` (0 for the first breakpoint) at `speed`.
struct Breakpoint {
    double speed = 0.0;
    double time = 0.0;
    int32_t distance = 0;
    double cost = 0.0;  // fuel plus dual cost; no driver cost
};

// Breakpoint 0 is the label's own schedule; later breakpoints are earlier
// times at higher speeds. Piece k (1 <= k < size) lies between breakpoints k-1
// (the later time) and k (the earlier time).
using CostCurve = std::vector<Breakpoint>;

// One speed-up step as the curve builder took it: the stretch from position
// `start` to the end driven at `speed` (after any slowing down for a window),
// leaving position start-1 at `startTime` plus its service (the depot at
// `startTime` when start is 0), where it had been driven at `previousSpeed`.
// On the step that set the road's route cost, `routeSpeed` is the speed that
// cost priced the stretch at.
struct SpeedUpStep {
    int start = 0;
    double startTime = 0.0;
    double previousSpeed = 0.0;
    double speed = 0.0;
    int32_t distance = 0;
    bool setRouteCost = false;
    double routeSpeed = 0.0;
};

// What the depot's closing time did to a route's cost.
enum class ClosingEffect {
    None,     // the route is back in time at the home speed: its cost stands
    Binding,  // the cost is taken where the route is back just in time
    Late,     // not even the top speed brings it back in time: no route
};

// Where a route that must be back by the closing time is priced: the first
// `steps` speed-up steps of the curve builder, the last of them at
// `stretchSpeed` (at its own speed when the point is a breakpoint), and the
// way back at `homeSpeed`.
struct ClosingPoint {
    ClosingEffect effect = ClosingEffect::None;
    int steps = 0;
    double stretchSpeed = 0.0;
    double homeSpeed = 0.0;
};

// What the curve builder did to a label, for reporting the schedule its route
// cost stands for. Only written when asked for.
struct CostCurveTrace {
    bool routeCostFromSchedule = false;  // the label's own schedule priced the route
    std::vector<SpeedUpStep> steps;
    ClosingPoint closing;
};

// Fills the label's cost curve from its schedule; on the road also sets
// routeCost and reducedCost. A trace, when given, records how.
void buildCostCurve(Label& label, const std::vector<Customer>& customers, const CostModel& model,
                    bool farkas, CostCurveTrace* trace = nullptr);

// One speed-up step of the curve: drives the path from position s on at speed x
// (slowing down where a window would be reached early), appends a breakpoint.
void speedUpSegment(Label& label, const std::vector<Customer>& customers, double& currentSpeed,
                    double newSpeed, int start, int& anchor, std::vector<double>& savedSpeeds,
                    double startTime, int32_t stretchDistance, const CostModel& model, bool farkas,
                    CostCurveTrace* trace = nullptr);

// The depot's closing time on a label whose curve is built: a route that is
// late at the home speed is priced where its end and its way back, driven at
// one speed, bring it back just in time (both legs cost distance x the same
// fuel per unit at a speed, so equal speeds are the cheapest way to share the
// time left), or at the curve's ends with the way back faster or slower than
// the stretch when the curve cannot go further; a route that cannot be back
// in time even at the top speed loses its cost and is never a route. Sets
// routeCost and reducedCost where it changes them.
ClosingPoint meetClosingTime(Label& label, const std::vector<Customer>& customers,
                             const CostModel& model, bool farkas);

// Piece k of a curve at service start time t at the last customer: the speed of
// the stretch, and the cost anchored at the piece's early breakpoint k (lower)
// or its late breakpoint k-1 (upper). At sea there is one form, anchored at
// k-1, and no wage.
double pieceSpeed(const CostCurve& curve, int k, double t);
double pieceCostLower(const CostCurve& curve, int k, double t, const CostModel& model);
double pieceCostUpper(const CostCurve& curve, int k, double t, const CostModel& model);

// True when piece i of A is not cheaper than piece j of B at lo or at hi.
// `raiseA` is added to every cost of A (0 compares the curves as they are).
bool segmentEndsTest(const CostCurve& a, int i, const CostCurve& b, int j, double lo, double hi,
                     const CostModel& model, double raiseA = 0.0);

// True when piece i of A (its costs raised by `raiseA`) is surely cheaper
// than piece j of B at every time in [lo, hi], shown without solving for
// their crossings; false when that cannot be shown so cheaply.
bool segmentCheaperThroughout(const CostCurve& a, int i, const CostCurve& b, int j, double lo,
                              double hi, const CostModel& model, double raiseA = 0.0);

// Times at which piece i of A (its costs raised by `raiseA`) and piece j of B
// cost the same, as the four roots of a quartic. Returns the degree solved.
int segmentCrossings(const CostCurve& a, int i, const CostCurve& b, int j, double re[4],
                     double im[4], const CostModel& model, double raiseA = 0.0);

// The quartic that segmentCrossings solves, highest power first, divided by its
// leading coefficient.
void crossingCoefficients(const CostCurve& a, int i, const CostCurve& b, int j,
                          const CostModel& model, double c[5], double raiseA = 0.0);

}  // namespace fleet
