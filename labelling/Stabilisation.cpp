/*
 * Blends a stability centre, held for one node at a time, into the duals used for pricing.
 * enterNode clears the centre, offerBound sets or replaces it, and pricesSmoothed refuses
 * smoothing until there is one. keepImprovingAtTrueDuals prices found routes again through
 * pathDualCost, while the sign of boundSlopeTowardsTrue tells adjustFactor which way to move the
 * factor. All state lives in the Stabiliser passed in.
 */
#include "labelling/Stabilisation.h"

#include <algorithm>
#include <cstddef>

namespace fleet {

void enterNode(Stabiliser& s, int64_t node, const StabiliseTuning& tuning) {
    // A repeated call for the same node keeps its centre and the factor adjusted so far.
    if (s.node == node)
        return;
    s.node = node;
    s.centreKnown = false;
    s.centrePi.clear();
    s.centreFleetDual = 0.0;
    s.centreBound = -std::numeric_limits<double>::infinity();
    s.factor = tuning.factor;
}

bool pricesSmoothed(const Stabiliser& s, const StabiliseTuning& tuning, CallKind kind) {
    return tuning.on != 0 && kind == CallKind::Reduced && s.centreKnown && s.factor > 0.0;
}

PricingDuals smoothedDuals(const Stabiliser& s, const PricingDuals& trueDuals) {
    PricingDuals mixed = trueDuals;
    const double a = s.factor;
    // Entries past the end of the centre keep their true dual. With a = 0.25, a centre value of 8
    // and a true value of 4 mix to 5.
    for (std::size_t j = 0; j < mixed.pi.size() && j < s.centrePi.size(); ++j)
        mixed.pi[j] = a * s.centrePi[j] + (1.0 - a) * trueDuals.pi[j];
    mixed.fleetDual = a * s.centreFleetDual + (1.0 - a) * trueDuals.fleetDual;
    return mixed;
}

PricingDuals scaledDuals(const PricingDuals& duals, double factor) {
    PricingDuals scaled = duals;
    for (double& pi : scaled.pi)
        pi *= factor;
    scaled.fleetDual *= factor;
    for (double& value : scaled.cuts.values)
        value *= factor;
    for (double& charge : scaled.cuts.charges)
        charge *= factor;
    return scaled;
}

void offerBound(Stabiliser& s, const PricingDuals& trueDuals, double bound) {
    // The first bound is taken whatever its value; after that a tie or a NaN leaves the old centre
    // in place.
    if (s.centreKnown && !(bound > s.centreBound))
        return;
    s.centreKnown = true;
    s.centrePi = trueDuals.pi;
    s.centreFleetDual = trueDuals.fleetDual;
    s.centreBound = bound;
}

double pathDualCost(const std::vector<Stop>& path, const PricingDuals& duals) {
    const CutDuals& cuts = duals.cuts;
    const bool arcTerms = !cuts.values.empty();
    double dualSum = 0.0;
    // Runs from the last stop to the first, as floating-point sums depend on their order. The
    // first stop has no predecessor, so its arc is looked up from -1.
    for (int k = static_cast<int>(path.size()) - 1; k >= 0; --k) {
        const int customer = path[k].customer;
        dualSum = dualSum + duals.pi[customer];
        if (arcTerms)
            dualSum += cuts.at(k == 0 ? -1 : path[k - 1].customer, customer);
    }
    dualSum += cuts.subsetRowCharge(path);
    return dualSum - duals.fleetDual;
}

void keepImprovingAtTrueDuals(RouteList& routes, const PricingDuals& trueDuals, double epsilon) {
    for (Route& route : routes) {
        route.dualCost = pathDualCost(route.path, trueDuals);
        route.reducedCost = route.routeCost + route.dualCost;
    }
    // The negated test also drops a NaN reduced cost, which would break the ordering that the sort
    // below needs.
    routes.erase(std::remove_if(routes.begin(), routes.end(),
                                [epsilon](const Route& r) { return !(r.reducedCost < -epsilon); }),
                 routes.end());
    std::stable_sort(routes.begin(), routes.end(),
                     [](const Route& a, const Route& b) { return a.reducedCost < b.reducedCost; });
}

double boundSlopeTowardsTrue(const Stabiliser& s, const PricingDuals& trueDuals, const Route& best,
                             double vehicles) {
    if (!s.centreKnown)
        return 0.0;
    double slope = 0.0;
    const std::size_t n = std::min(trueDuals.pi.size(), s.centrePi.size());
    for (std::size_t j = 0; j < n; ++j)
        slope -= trueDuals.pi[j] - s.centrePi[j];
    // Adds the visits to the -1 per customer summed above: with 3 vehicles and a dual 2 above the
    // centre's, one visit gives -2 + 6 = 4.
    for (const Stop& stop : best.path) {
        const auto j = static_cast<std::size_t>(stop.customer);
        if (j < n)
            slope += vehicles * (trueDuals.pi[j] - s.centrePi[j]);
    }
    return slope;
}

void adjustFactor(Stabiliser& s, double slope) {
    // From 0.5 a positive slope gives 0.4 and a negative one 0.55; a zero slope changes nothing.
    // At 0 pricesSmoothed turns smoothing off.
    if (slope > 0.0)
        s.factor = std::max(0.0, s.factor - 0.1);
    else if (slope < 0.0)
        s.factor = std::min(0.99, s.factor + 0.1 * (1.0 - s.factor));
}

}  // namespace fleet
