#include "cost/Crossing.h"

#include <algorithm>

#include "cost/FuelCost.h"

namespace fleet {
namespace {

// Road: the cost of piece A less that of B is k + aero (dA^3 / (t+F)^2 -
// dB^3 / (t+G)^2), with t+F and t+G the stretches' times. The wage cancels,
// and the engine term of each side is linear in (t+F) or (t+G) and goes into k.
struct RoadTerms {
    double pricedAero;
    double dA, dB;
    double f, g;
    double k;
};

RoadTerms roadTerms(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA) {
    const RoadFuel& fuel = model.roadFuel;
    const double pricedEngine = fuel.price * fuel.engine;
    const double w = model.driverCostPerSecond;
    const double eps = model.epsilon;
    RoadTerms r{fuel.price * fuel.aero,
                static_cast<double>(a.distance),
                static_cast<double>(b.distance),
                0.0,
                0.0,
                0.0};
    r.f = r.dA / a.speed - a.time;
    r.g = r.dB / b.speed - b.time;
    const double e =
        ((a.cost + raiseA) - speedFuelCost(fuel, a.distance, a.speed, eps) - a.time * w) -
        (b.cost - speedFuelCost(fuel, b.distance, b.speed, eps) - b.time * w);
    r.k = e + pricedEngine * r.f - pricedEngine * r.g;
    return r;
}

// Sea: the cost of piece A less that of B is E + (the fuel of A's stretch) -
// (the fuel of B's), each q d^3 / (t+f)^2 - l d^2 / (t+f).
struct SeaTerms {
    double dA, dB;
    double fA, fB;
    double e;
};

SeaTerms seaTerms(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA) {
    const ShipFuel& fuel = model.shipFuel;
    SeaTerms s{static_cast<double>(a.distance), static_cast<double>(b.distance), 0.0, 0.0, 0.0};
    s.fA = s.dA / a.speed - a.time;
    s.fB = s.dB / b.speed - b.time;
    s.e = ((a.cost + raiseA) - shipFuelCost(fuel, a.distance, a.speed) + fuel.constant * s.dA) -
          (b.cost - shipFuelCost(fuel, b.distance, b.speed) + fuel.constant * s.dB);
    return s;
}

// Road: K (t+F)^2 (t+G)^2 + a DA^3 (t+G)^2 - a DB^3 (t+F)^2, divided by K.
void roadPolynomial(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA,
                    double c[5]) {
    const RoadTerms r = roadTerms(model, a, b, raiseA);
    const double pricedAero = r.pricedAero;
    const double twicePricedAero = 2.0 * pricedAero;
    const double dA = r.dA;
    const double dB = r.dB;
    const double f = r.f;
    const double g = r.g;
    const double k = r.k;
    const double cubeA = dA * dA * dA;
    const double cubeB = dB * dB * dB;

    const double e4 = k;
    const double e3 = k * (2.0 * f + 2.0 * g);
    const double e2 = k * (f * f + 4.0 * f * g + g * g) + pricedAero * cubeA - pricedAero * cubeB;
    const double e1 =
        k * (2.0 * f * g * (f + g)) + twicePricedAero * cubeA * g - twicePricedAero * cubeB * f;
    const double e0 = k * (f * f * g * g) + pricedAero * cubeA * g * g - pricedAero * cubeB * f * f;

    c[0] = e4 / k;
    c[1] = e3 / k;
    c[2] = e2 / k;
    c[3] = e1 / k;
    c[4] = e0 / k;
}

// Sea: E (t+fA)^2 (t+fB)^2 + q DA^3 (t+fB)^2 - l DA^2 (t+fA)(t+fB)^2
//      - q DB^3 (t+fA)^2 + l DB^2 (t+fB)(t+fA)^2, divided by E.
void seaPolynomial(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA,
                   double c[5]) {
    const SeaTerms t = seaTerms(model, a, b, raiseA);
    const double q = model.shipFuel.quadratic;
    const double l = model.shipFuel.linear;
    const double twiceQ = 2.0 * q;
    const double dA = t.dA;
    const double dB = t.dB;
    const double fA = t.fA;
    const double fB = t.fB;
    const double e = t.e;
    const double squareA = dA * dA;
    const double squareB = dB * dB;
    const double cubeA = squareA * dA;
    const double cubeB = squareB * dB;

    c[0] = e / e;
    c[1] = 2.0 * fA + 2.0 * fB + (-l * squareA + l * squareB) / e;
    c[2] = fA * fA + 4.0 * fA * fB + fB * fB + (q * cubeA - q * cubeB) / e -
           l * squareA * (fA + 2.0 * fB) / e + l * squareB * (2.0 * fA + fB) / e;
    c[3] = 2.0 * fA * fB * (fA + fB) + (twiceQ * cubeA * fB - twiceQ * cubeB * fA) / e -
           l * squareA * (fB * fB + 2.0 * fA * fB) / e +
           l * squareB * (fA * fA + 2.0 * fA * fB) / e;
    c[4] = fA * fA * fB * fB + (q * cubeA * fB * fB - q * cubeB * fA * fA) / e -
           l * squareA * fA * fB * fB / e + l * squareB * fB * fA * fA / e;
}

// The largest value on [from, to] of coefficient x power(d / (t + shift)),
// a function that falls with t where the coefficient is positive: its value
// at `from` or at `to`. 0 for a stretch of no length.
double largestTerm(double coefficient, double d, double shift, double from, double to,
                   bool squared) {
    if (d == 0.0)
        return 0.0;
    const double at = coefficient >= 0.0 ? from : to;
    const double x = d / (at + shift);
    return coefficient * (squared ? x * x : x);
}

// Road: the difference's slope has the sign of dB (t+F) - dA (t+G), which is
// linear in t: it turns at most once, and its largest value on the interval
// is at an end or there.
double roadLargestDifference(const CostModel& model, const PieceEnd& a, const PieceEnd& b,
                             double raiseA, double from, double to) {
    const RoadTerms r = roadTerms(model, a, b, raiseA);
    const auto cubeOver = [](double d, double x) { return d == 0.0 ? 0.0 : d * d * d / (x * x); };
    const auto at = [&](double t) {
        return r.k + r.pricedAero * (cubeOver(r.dA, t + r.f) - cubeOver(r.dB, t + r.g));
    };
    double largest = std::max(at(from), at(to));
    if (r.dA != r.dB) {
        const double turn = (r.dA * r.g - r.dB * r.f) / (r.dB - r.dA);
        if (turn > from && turn < to)
            largest = std::max(largest, at(turn));
    }
    return largest;
}

// Sea: the fuel of a stretch of length d, q d^3 / x^2 - l d^2 / x with x =
// t + shift the time it takes, over [from, to]: its least and largest value.
// It falls with t while the speed d / x is above l / (2q), where the fuel per
// unit of distance is least; elsewhere each term is taken at its own end.
struct Range {
    double least;
    double largest;
};
Range seaStretchRange(const ShipFuel& fuel, double d, double shift, double from, double to) {
    if (d == 0.0)
        return {0.0, 0.0};
    auto at = [&](double t) {
        const double x = t + shift;
        return fuel.quadratic * d * d * d / (x * x) - fuel.linear * d * d / x;
    };
    if (fuel.quadratic > 0.0 && d / (to + shift) >= fuel.linear / (2.0 * fuel.quadratic))
        return {at(to), at(from)};
    return {largestTerm(-fuel.quadratic * d, d, shift, from, to, true) * -1.0 +
                largestTerm(fuel.linear * d, d, shift, from, to, false) * -1.0,
            largestTerm(fuel.quadratic * d, d, shift, from, to, true) +
                largestTerm(-fuel.linear * d, d, shift, from, to, false)};
}

// Sea: the largest difference from each stretch's range of fuel.
double seaLargestDifference(const CostModel& model, const PieceEnd& a, const PieceEnd& b,
                            double raiseA, double from, double to) {
    const SeaTerms t = seaTerms(model, a, b, raiseA);
    return t.e + seaStretchRange(model.shipFuel, t.dA, t.fA, from, to).largest -
           seaStretchRange(model.shipFuel, t.dB, t.fB, from, to).least;
}

}  // namespace

bool cheaperThroughout(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA,
                       double from, double to) {
    // Each stretch must take some time over the whole interval for its
    // terms to fall (or rise) with t throughout.
    const bool timeTaken = (a.distance == 0 || from + (a.distance / a.speed - a.time) > 0.0) &&
                           (b.distance == 0 || from + (b.distance / b.speed - b.time) > 0.0);
    if (!timeTaken || !(from <= to))
        return false;
    const double largest = model.fleet == Fleet::Road
                               ? roadLargestDifference(model, a, b, raiseA, from, to)
                               : seaLargestDifference(model, a, b, raiseA, from, to);
    return largest < 0.0;
}

void crossingPolynomial(const CostModel& model, const PieceEnd& a, const PieceEnd& b, double raiseA,
                        double c[5]) {
    if (model.fleet == Fleet::Road)
        roadPolynomial(model, a, b, raiseA, c);
    else
        seaPolynomial(model, a, b, raiseA, c);
}

}  // namespace fleet
