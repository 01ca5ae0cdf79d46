#include "labelling/Stabilisation.h"

#include <gtest/gtest.h>

namespace fleet {
namespace {

PricingDuals dualsOf(std::vector<double> pi, double fleetDual) {
    PricingDuals d = PricingDuals::none(static_cast<int>(pi.size()));
    d.pi = std::move(pi);
    d.fleetDual = fleetDual;
    return d;
}

Route routeThrough(std::vector<int32_t> customers, double routeCost) {
    Route r;
    for (int32_t c : customers)
        r.path.push_back({c, 0, 20.0, 0.0});
    r.routeCost = routeCost;
    return r;
}

TEST(Stabilisation, TheCentreIsTheTrueDualsOfTheBestBoundAtTheNode) {
    StabiliseTuning tuning;
    tuning.factor = 0.25;
    Stabiliser s;
    enterNode(s, 1, tuning);
    EXPECT_FALSE(s.centreKnown);
    offerBound(s, dualsOf({4.0, 8.0}, 1.0), -100.0);  // the first bound makes the centre
    offerBound(s, dualsOf({0.0, 0.0}, 0.0), -200.0);  // a worse one does not move it
    EXPECT_EQ(s.centrePi, (std::vector<double>{4.0, 8.0}));
    offerBound(s, dualsOf({8.0, 0.0}, 5.0), -50.0);
    EXPECT_EQ(s.centrePi, (std::vector<double>{8.0, 0.0}));
    EXPECT_EQ(s.centreFleetDual, 5.0);

    // factor * centre + (1 - factor) * true; the cut terms stay the true ones.
    PricingDuals now = dualsOf({0.0, 4.0}, 1.0);
    now.cuts.addCapacitySet({0, 1}, 2.0);
    const PricingDuals mixed = smoothedDuals(s, now);
    EXPECT_EQ(mixed.pi, (std::vector<double>{2.0, 3.0}));
    EXPECT_DOUBLE_EQ(mixed.fleetDual, 2.0);
    EXPECT_EQ(mixed.cuts.values, now.cuts.values);

    s.factor = 0.6;
    enterNode(s, 1, tuning);  // the same node keeps both
    EXPECT_TRUE(s.centreKnown);
    EXPECT_EQ(s.factor, 0.6);
    enterNode(s, 2, tuning);
    EXPECT_FALSE(s.centreKnown);
    EXPECT_EQ(s.factor, 0.25);
}

TEST(Stabilisation, OnlyReducedCostCallsWithACentreAndAFactorPriceSmoothed) {
    Stabiliser withCentre;
    enterNode(withCentre, 1, StabiliseTuning{});
    offerBound(withCentre, dualsOf({1.0}, 0.0), 0.0);
    Stabiliser noFactor = withCentre;
    noFactor.factor = 0.0;
    Stabiliser noCentre;
    enterNode(noCentre, 1, StabiliseTuning{});
    StabiliseTuning on;
    on.on = 1;
    StabiliseTuning off;
    off.on = 0;
    const struct {
        const char* name;
        const Stabiliser& s;
        const StabiliseTuning& tuning;
        CallKind kind;
        bool smoothed;
    } cases[] = {
        {"a reduced-cost call with a centre", withCentre, on, CallKind::Reduced, true},
        {"not when switched off", withCentre, off, CallKind::Reduced, false},
        {"not Farkas values", withCentre, on, CallKind::Farkas, false},
        {"not in a dive", withCentre, on, CallKind::Dive, false},
        {"not before the node has a bound", noCentre, on, CallKind::Reduced, false},
        {"not at factor 0", noFactor, on, CallKind::Reduced, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pricesSmoothed(c.s, c.tuning, c.kind), c.smoothed) << c.name;
}

TEST(Stabilisation, PathDualCostCountsPiArcTermsSubsetRowsAndTheFleetDual) {
    PricingDuals d = dualsOf({1.0, 2.0, 3.0}, 0.5);
    EXPECT_DOUBLE_EQ(pathDualCost(routeThrough({0, 2}, 0.0).path, d), 1.0 + 3.0 - 0.5);
    d.cuts.addCapacitySet({0, 0, 1}, 4.0);  // the arc 0 -> 2 enters {2}: -4
    EXPECT_DOUBLE_EQ(pathDualCost(routeThrough({0, 2}, 0.0).path, d), 1.0 + 3.0 - 4.0 - 0.5);
    d.cuts.addSubsetRow({0, 1, 2}, 2.0);  // two of its customers: charged once
    EXPECT_DOUBLE_EQ(pathDualCost(routeThrough({0, 2}, 0.0).path, d), -0.5 + 2.0);
    EXPECT_DOUBLE_EQ(pathDualCost(routeThrough({1}, 0.0).path, d), 2.0 - 0.5);
}

// Scaled duals take the factor off every term a path's price collects: pi,
// the cuts' arc terms, the subset rows' charges and the fleet dual.
TEST(Stabilisation, ScaledDualsScaleEveryTermOfAPathsDualCost) {
    PricingDuals d = dualsOf({1.0, 2.0, -3.0}, 0.5);
    d.cuts.addCapacitySet({0, 0, 1}, 4.0);
    d.cuts.addSubsetRow({0, 1, 2}, 2.0);
    for (const double factor : {1.0, 0.7, 0.25}) {
        const PricingDuals scaled = scaledDuals(d, factor);
        for (const std::vector<int>& ids : std::vector<std::vector<int>>{{0, 2}, {1}, {2, 1, 0}}) {
            const std::vector<Stop> path = routeThrough(ids, 0.0).path;
            EXPECT_NEAR(pathDualCost(path, scaled), factor * pathDualCost(path, d), 1e-12)
                << "factor " << factor << ", " << ids.size() << " customers";
        }
    }
}

TEST(Stabilisation, RoutesFoundAtSmoothedDualsAreKeptOnlyWhenTheyImproveAtTheTrueDuals) {
    // pi -10, -1, -6: route {0} costs 12 - 10 = 2 at the true duals, {1, 2}
    // costs 5 - 7 = -2, {2} costs 6.5 - 6 = 0.5.
    const PricingDuals trueDuals = dualsOf({-10.0, -1.0, -6.0}, 0.0);
    RouteList routes = {routeThrough({0}, 12.0), routeThrough({1, 2}, 5.0), routeThrough({2}, 6.5)};
    for (Route& r : routes)
        r.reducedCost = -50.0;  // what the smoothed duals made of them
    keepImprovingAtTrueDuals(routes, trueDuals, 1e-6);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].path.size(), 2u);
    EXPECT_DOUBLE_EQ(routes[0].reducedCost, -2.0);
    EXPECT_DOUBLE_EQ(routes[0].dualCost, -7.0);

    // None left: a mispricing, and the call must price at the true duals.
    RouteList mispriced = {routeThrough({0}, 12.0), routeThrough({2}, 6.0)};
    keepImprovingAtTrueDuals(mispriced, trueDuals, 1e-6);
    EXPECT_TRUE(mispriced.empty());

    // Best first at the true duals, whatever the smoothed order was.
    RouteList both = {routeThrough({1, 2}, 6.0), routeThrough({0}, 7.0)};
    keepImprovingAtTrueDuals(both, trueDuals, 1e-6);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_DOUBLE_EQ(both[0].reducedCost, -3.0);
    EXPECT_DOUBLE_EQ(both[1].reducedCost, -1.0);
}

TEST(Stabilisation, TheFactorFollowsTheSlopeOfTheBoundTowardsTheTrueDuals) {
    Stabiliser s;
    enterNode(s, 1, StabiliseTuning{});
    offerBound(s, dualsOf({0.0, 0.0, 0.0}, 0.0), 0.0);
    // pi moves by (-1, -1, +2) from the centre. With 2 routes, a route through
    // customer 0 gives 2 * (-1) - (-1 - 1 + 2) = -2; through 2, +4.
    const PricingDuals trueDuals = dualsOf({-1.0, -1.0, 2.0}, 0.0);
    EXPECT_DOUBLE_EQ(boundSlopeTowardsTrue(s, trueDuals, routeThrough({0}, 0.0), 2.0), -2.0);
    EXPECT_DOUBLE_EQ(boundSlopeTowardsTrue(s, trueDuals, routeThrough({2}, 0.0), 2.0), 4.0);
    const struct {
        double factor, slope, after;
    } cases[] = {
        {0.5, 4.0, 0.4},    // the bound rises towards the true duals: less smoothing
        {0.05, 4.0, 0.0},   // never below 0
        {0.5, -2.0, 0.55},  // it falls: a tenth of the way to 1
        {0.5, 0.0, 0.5},    // flat: unchanged
    };
    for (const auto& c : cases) {
        s.factor = c.factor;
        adjustFactor(s, c.slope);
        EXPECT_NEAR(s.factor, c.after, 1e-12) << c.factor << " " << c.slope;
    }
}

}  // namespace
}  // namespace fleet
