#pragma once

#include <cstdint>
#include <vector>

#include "cost/CostModel.h"
#include "labelling/Label.h"

namespace fleet {

// Road: fuel cost of an arc, truncated to a multiple of epsilon.
double arcFuelCost(int32_t distance, double speed, int32_t load, double epsilon);
// Road: the speed-dependent part of arcFuelCost, truncated the same way.
double speedFuelCost(int32_t distance, double speed, double epsilon);
// Sea: fuel of a leg, no rounding.
double shipFuelCost(int32_t distance, double speed);
// The fuel of a stretch whose speed the cost curve changes: speedFuelCost on
// the road, shipFuelCost at sea.
double stretchFuelCost(const CostModel& model, int32_t distance, double speed);

// Fills the label's cost curve from its schedule; on the road also sets
// routeCost and reducedCost.
void buildCostCurve(Label& label, const CostModel& model, bool farkas);

// One speed-up step of the curve: drives the path from position s on at speed x
// (slowing down where a window would be reached early), appends a breakpoint.
void speedUpSegment(Label& label, double& currentSpeed, double newSpeed, int start, int& anchor,
                    std::vector<double>& savedSpeeds, double startTime, int32_t stretchDistance,
                    const CostModel& model, bool farkas);

// True when piece i of A is not cheaper than piece j of B at lo or at hi.
bool segmentEndsTest(const Label& a, int i, const Label& b, int j, double lo, double hi,
                     const CostModel& model);

// Times at which piece i of A and piece j of B cost the same, as the four roots
// of a quartic. Returns the degree solved.
int segmentCrossings(const Label& a, int i, const Label& b, int j, double re[4], double im[4],
                     const CostModel& model);

// The quartic that segmentCrossings solves, highest power first, divided by its
// leading coefficient.
void crossingCoefficients(const Label& a, int i, const Label& b, int j, const CostModel& model,
                          double c[5]);

// Piece k (1 <= k < curve length) of a label's cost curve at service start time
// t at the last customer: the speed of the stretch, and the cost anchored at the
// piece's early breakpoint k (lower) or its late breakpoint k-1 (upper). At sea
// there is one form, anchored at k-1, and no wage.
double pieceSpeed(const Label& label, int k, double t);
double pieceCostLower(const Label& label, int k, double t, const CostModel& model);
double pieceCostUpper(const Label& label, int k, double t, const CostModel& model);

}  // namespace fleet
