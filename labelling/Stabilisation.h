#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "labelling/Label.h"
#include "labelling/PricingDuals.h"
#include "run/Tuning.h"

namespace fleet {

// Dual smoothing at one node. A degenerate master's duals jump from one LP to
// the next while its value stays put; columns priced at a mix of those duals
// and the best duals seen so far (the stability centre: the true duals whose
// exact pricing gave the best Lagrangian bound at the node) move the bound
// sooner. Only the heuristic rounds price at smoothed duals: bounds, Farkas
// pricing and the exact search keep the true ones.
struct Stabiliser {
    int64_t node = -1;
    bool centreKnown = false;
    std::vector<double> centrePi;
    double centreFleetDual = 0.0;
    double centreBound = -std::numeric_limits<double>::infinity();
    double factor = 0.0;  // the centre's share in the smoothed duals
    // For the trace and the tests: calls priced at smoothed duals, those of
    // them whose columns all failed at the true duals, and those whose columns
    // did not and that went on to a bound probe.
    int64_t smoothedCalls = 0;
    int64_t mispricings = 0;
    int64_t smoothedProbes = 0;
};

// At a node other than the stabiliser's: no centre, the tuning's factor.
void enterNode(Stabiliser& s, int64_t node, const StabiliseTuning& tuning);

// Whether a call prices at smoothed duals first: stabilisation on, a centre
// known, a factor above 0, and neither Farkas values (an infeasible master's
// ray is no point to smooth towards) nor a dive (which proves nothing and
// prices below the node, at duals of its own).
enum class CallKind { Reduced, Farkas, Dive };
bool pricesSmoothed(const Stabiliser& s, const StabiliseTuning& tuning, CallKind kind);

// factor * centre + (1 - factor) * true for pi and the fleet dual; the cuts'
// terms stay the true ones (the centre may predate the cuts).
PricingDuals smoothedDuals(const Stabiliser& s, const PricingDuals& trueDuals);

// Every dual times `factor`, the cuts' terms too: between the true duals and
// zero (which no route beats, as every route costs something), a point whose
// Lagrangian bound, factor times the LP value plus v times its least reduced
// cost, can stand far above the true duals' while a degenerate master's
// columns all still price out, and whose search is the easier the smaller the factor.
PricingDuals scaledDuals(const PricingDuals& duals, double factor);

// A Lagrangian bound at the true duals: they become the centre when it beats
// the centre's (or there is none yet).
void offerBound(Stabiliser& s, const PricingDuals& trueDuals, double bound);

// What the duals take off a path's cost: pi of its customers, the cut terms
// of its arcs and its subset rows' charges, less the fleet dual, summed as the
// search sums them.
double pathDualCost(const std::vector<Stop>& path, const PricingDuals& duals);

// Prices the routes found at smoothed duals again at the true ones (a route's
// cost does not depend on the duals) and keeps those of reduced cost below
// -epsilon there, best first. None left is a mispricing: the call must then
// price at the true duals before it may report that nothing improves.
void keepImprovingAtTrueDuals(RouteList& routes, const PricingDuals& trueDuals, double epsilon);

// The slope of the Lagrangian bound from the centre towards the true duals,
// by the subgradient the best route of the call gives with v routes:
// sum over customers j of (v * visits_j - 1) * (pi_j - centrePi_j).
double boundSlopeTowardsTrue(const Stabiliser& s, const PricingDuals& trueDuals, const Route& best,
                             double vehicles);

// The automatic factor: less smoothing while the bound rises towards the true
// duals (0.1 less), more when it falls (a tenth of the way to 1).
void adjustFactor(Stabiliser& s, double slope);

}  // namespace fleet
