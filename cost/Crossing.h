#pragma once

#include <cstdint>

#include "cost/CostModel.h"

namespace fleet {

// A piece of a cost curve as the crossing test sees it: the stretch whose
// speed the piece changes, and the speed, time and cost at the piece's late
// end (where the stretch still has its old speed).
struct PieceEnd {
    int32_t distance = 0;
    double speed = 0.0;
    double time = 0.0;
    double cost = 0.0;
};

// The times t at which piece A (its costs raised by `raiseA`) and piece B cost
// the same are the roots of a quartic in t; its coefficients, highest power
// first, divided by the leading one. On the road the wage cancels and the fuel
// is taken untruncated.
void crossingPolynomial(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA,
                        double c[5]);

// Whether piece A (its costs raised by `raiseA`) is cheaper than piece B at
// every time in [from, to], shown without the quartic: on the road the
// difference of the two costs turns at most once, so its largest value is
// found exactly; at sea it is bounded by each stretch's largest and least
// fuel on the interval. False where that largest value is not below zero, or
// where a stretch would take no time within the interval.
bool cheaperThroughout(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA,
                       double from, double to);

}  // namespace fleet
