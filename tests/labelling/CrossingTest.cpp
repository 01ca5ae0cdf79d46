#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "cost/CostModel.h"
#include "cost/FuelCost.h"
#include "labelling/CostCurve.h"

namespace fleet {
namespace {

// One curve piece: from the late breakpoint (speed s0 at time t0, cost c0) the
// stretch of length d is driven at s1 instead, which is earlier by d/s0 - d/s1.
struct Piece {
    double c0;
    double t0;
    double s0;
    int32_t d;
    double s1;
};

CostCurve pieceCurve(const Piece& p, const CostModel& model) {
    return {{p.s0, p.t0, 0, p.c0},
            {p.s1, p.t0 - p.d / p.s0 + p.d / p.s1, p.d,
             p.c0 + stretchFuelCost(model, p.d, p.s1) - stretchFuelCost(model, p.d, p.s0)}};
}

// Where piece 1 of both curves exists: from the later early end to the
// earlier late end.
struct Stretch {
    double lo;
    double hi;
};
Stretch commonStretch(const CostCurve& a, const CostCurve& b) {
    return {std::max(a[1].time, b[1].time), std::min(a[0].time, b[0].time)};
}

struct CrossingCase {
    const char* name;
    bool road;
    Piece a;
    Piece b;
    bool crossesInside;  // a crossing time in the common interval of the two pieces
};

CostModel modelOf(bool road) { return road ? roadCostModel() : seaCostModel(20.0); }

// Road in metres and seconds, sea in sea units; in every pair A's stretch is
// longer, so B's cost rises faster as the time moves earlier.
const CrossingCase kCrossings[] = {
    {"road_cheaper_late_dearer_early",
     true,
     {10.0, 2000, 16, 30000, 20},
     {9.9, 2000, 16, 10000, 25},
     true},
    {"road_cheaper_throughout",
     true,
     {9.9, 2000, 16, 30000, 20},
     {10.0, 2000, 16, 10000, 25},
     false},
    {"road_different_times_and_speeds",
     true,
     {12.0, 2100, 17, 25000, 22},
     {11.75, 2000, 18, 9000, 25},
     true},
    {"road_far_apart", true, {50.0, 2000, 16, 30000, 20}, {10.0, 2000, 16, 10000, 25}, false},
    {"sea_cheaper_late_dearer_early",
     false,
     {10.0, 20, 14.5, 300, 18},
     {7.0, 20, 14.5, 100, 20},
     true},
    {"sea_cheaper_throughout", false, {7.0, 20, 14.5, 300, 18}, {10.0, 20, 14.5, 100, 20}, false},
    {"sea_different_times_and_speeds",
     false,
     {20.0, 30, 15, 400, 19},
     {17.0, 29, 16, 150, 20},
     true},
};

class Crossings : public testing::TestWithParam<CrossingCase> {};

// Every real crossing with positive speeds on both sides makes the two upper
// forms equal; one lies inside the common interval exactly when the sign of
// the cost difference changes over it.
TEST_P(Crossings, RootsMakeBothPieceCostsEqual) {
    const CrossingCase& tc = GetParam();
    const CostModel model = modelOf(tc.road);
    const CostCurve a = pieceCurve(tc.a, model);
    const CostCurve b = pieceCurve(tc.b, model);
    const auto [lo, hi] = commonStretch(a, b);
    ASSERT_LT(lo, hi);
    auto difference = [&](double t) {
        return pieceCostUpper(a, 1, t, model) - pieceCostUpper(b, 1, t, model);
    };
    EXPECT_EQ(difference(lo) * difference(hi) < 0.0, tc.crossesInside);

    double re[4];
    double im[4];
    segmentCrossings(a, 1, b, 1, re, im, model);
    bool inside = false;
    int checked = 0;
    for (int k = 0; k < 4; ++k) {
        if (im[k] != 0.0 || !std::isfinite(re[k]))
            continue;
        const double t = re[k];
        if (pieceSpeed(a, 1, t) <= 0.0 || pieceSpeed(b, 1, t) <= 0.0)
            continue;
        const double scale = std::max({1.0, std::fabs(pieceCostUpper(a, 1, t, model)),
                                       std::fabs(pieceCostUpper(b, 1, t, model))});
        // Road costs come in whole epsilons, one cut on each side.
        const double tolerance = tc.road ? 2.5 * model.epsilon + 1e-9 * scale : 1e-9 * scale;
        EXPECT_NEAR(difference(t), 0.0, tolerance) << "root " << k << " at " << t;
        inside = inside || (t >= lo - model.epsilon && t <= hi + model.epsilon);
        ++checked;
    }
    EXPECT_EQ(inside, tc.crossesInside);
    if (tc.crossesInside) {
        EXPECT_GE(checked, 1);
    }
}

// Exchanging the two labels negates the difference; divided by its leading
// coefficient the quartic is the same.
TEST_P(Crossings, ExchangingTheLabelsKeepsTheCoefficients) {
    const CrossingCase& tc = GetParam();
    const CostModel model = modelOf(tc.road);
    const CostCurve a = pieceCurve(tc.a, model);
    const CostCurve b = pieceCurve(tc.b, model);
    double ab[5];
    double ba[5];
    crossingCoefficients(a, 1, b, 1, model, ab);
    crossingCoefficients(b, 1, a, 1, model, ba);
    EXPECT_EQ(ab[0], 1.0);
    EXPECT_EQ(ba[0], 1.0);
    for (int k = 1; k < 5; ++k) {
        EXPECT_NEAR(ab[k], ba[k], 1e-11 * std::max(1.0, std::fabs(ab[k]))) << "coefficient " << k;
    }
}

// The cheap test never claims a pair apart where the two pieces cross, and
// shows it where they lie far apart.
TEST_P(Crossings, CheapTestClaimsNoPairThatCrosses) {
    const CrossingCase& tc = GetParam();
    const CostModel model = modelOf(tc.road);
    const CostCurve a = pieceCurve(tc.a, model);
    const CostCurve b = pieceCurve(tc.b, model);
    const auto [lo, hi] = commonStretch(a, b);
    const bool apart = segmentCheaperThroughout(a, 1, b, 1, lo, hi, model);
    if (tc.crossesInside) {
        EXPECT_FALSE(apart);
    }
    if (std::string(tc.name).find("far_apart") != std::string::npos) {
        EXPECT_FALSE(apart);  // A is the dearer one
        EXPECT_TRUE(segmentCheaperThroughout(b, 1, a, 1, lo, hi, model));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Crossings, testing::ValuesIn(kCrossings),
                         [](const testing::TestParamInfo<CrossingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Crossings, IdenticalPiecesGiveNoCandidate) {
    // The difference is 0 everywhere: the division leaves no finite number,
    // so no slot passes the dominance test's check.
    for (bool road : {true, false}) {
        const CostModel model = modelOf(road);
        const CostCurve a =
            pieceCurve(road ? Piece{10, 2000, 16, 30000, 20} : Piece{10, 20, 14.5, 300, 18}, model);
        double c[5];
        crossingCoefficients(a, 1, a, 1, model, c);
        EXPECT_FALSE(std::isfinite(c[0]));
        double re[4];
        double im[4];
        segmentCrossings(a, 1, a, 1, re, im, model);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FALSE(im[k] == 0.0 && re[k] >= a[1].time - model.epsilon &&
                         re[k] <= a[0].time + model.epsilon)
                << (road ? "road" : "sea") << " slot " << k;
        }
    }
}

TEST(Crossings, WorksOnLaterPiecesOfBuiltCurves) {
    // Piece 2 of a curve: the breakpoint before it, not the first, anchors it.
    const CostModel model = roadCostModel();
    CostCurve a = pieceCurve({10.0, 2000, 16, 30000, 20}, model);
    a.push_back({24, a[1].time - 20000 / 20.0 + 20000 / 24.0, 20000,
                 a[1].cost + speedFuelCost(20000, 24, model.epsilon) -
                     speedFuelCost(20000, 20, model.epsilon)});
    const CostCurve b = pieceCurve({a[1].cost - 0.05, a[1].time, 20, 5000, 25}, model);
    double re[4];
    double im[4];
    segmentCrossings(a, 2, b, 1, re, im, model);
    int found = 0;
    for (int k = 0; k < 4; ++k) {
        if (im[k] != 0.0 || pieceSpeed(a, 2, re[k]) <= 0.0 || pieceSpeed(b, 1, re[k]) <= 0.0) {
            continue;
        }
        EXPECT_NEAR(pieceCostUpper(a, 2, re[k], model), pieceCostUpper(b, 1, re[k], model), 2.5e-5);
        ++found;
    }
    EXPECT_GE(found, 1);
}

// Random pairs of pieces, road and sea, over random stretches of their
// common time: wherever the cheap test says A is cheaper throughout, the
// difference is below zero on a fine grid and the quartic has no root there.
TEST(Crossings, CheapTestAgreesWithTheQuarticOnRandomPieces) {
    std::mt19937 rng(7);
    for (bool road : {true, false}) {
        const CostModel model = modelOf(road);
        std::uniform_real_distribution<double> speed(road ? 15.5 : 14.0, road ? 25.0 : 20.0);
        std::uniform_int_distribution<int32_t> length(road ? 1000 : 10, road ? 60000 : 600);
        std::uniform_real_distribution<double> cost(0.0, road ? 3.0 : 30.0);
        std::uniform_real_distribution<double> share(0.0, 1.0);
        int apart = 0;
        for (int n = 0; n < 4000; ++n) {
            const double t0 = road ? 5000.0 : 50.0;
            Piece pa{10.0 + cost(rng), t0, 0, length(rng), 0};
            Piece pb{10.0 + cost(rng), t0 - share(rng) * (road ? 500 : 5), 0, length(rng), 0};
            pa.s0 = speed(rng);
            pa.s1 = std::min(model.upperSpeed, pa.s0 + 0.5 + share(rng) * 8.0);
            pb.s0 = speed(rng);
            pb.s1 = std::min(model.upperSpeed, pb.s0 + 0.5 + share(rng) * 8.0);
            const CostCurve a = pieceCurve(pa, model);
            const CostCurve b = pieceCurve(pb, model);
            const auto [common0, common1] = commonStretch(a, b);
            if (!(common0 < common1))
                continue;
            const double lo = common0 + share(rng) * 0.5 * (common1 - common0);
            const double hi = common1 - share(rng) * 0.5 * (common1 - lo);
            if (!segmentCheaperThroughout(a, 1, b, 1, lo, hi, model))
                continue;
            ++apart;
            for (int k = 0; k <= 64; ++k) {
                const double t = lo + (hi - lo) * k / 64.0;
                // Road costs come in whole epsilons, one cut on each side.
                EXPECT_LT(pieceCostUpper(a, 1, t, model) - pieceCostUpper(b, 1, t, model),
                          road ? 2.5 * model.epsilon : 1e-9)
                    << (road ? "road" : "sea") << " pair " << n << " at " << t;
            }
            double re[4];
            double im[4];
            segmentCrossings(a, 1, b, 1, re, im, model);
            for (int k = 0; k < 4; ++k) {
                EXPECT_FALSE(im[k] == 0.0 && re[k] >= lo && re[k] <= hi)
                    << (road ? "road" : "sea") << " pair " << n << " root " << re[k];
            }
        }
        EXPECT_GT(apart, 40) << (road ? "road" : "sea");
    }
}

struct EndsCase {
    const char* name;
    bool road;
    double shiftB;       // added to both costs of B
    double raiseLowerA;  // added to A's cost at its early breakpoint
    double raiseUpperA;  // added to A's cost at its late breakpoint
    bool expected;
};

// B is A's piece plus a cost shift; A's breakpoints can be raised on their
// own to tell which form is read at which end.
const EndsCase kEnds[] = {
    {"road_a_cheaper", true, 0.5, 0, 0, false},
    {"road_equal_counts_as_not_cheaper", true, 0, 0, 0, true},
    {"road_a_dearer", true, -0.5, 0, 0, true},
    {"road_low_end_read_from_early_breakpoint", true, 0.5, 1.0, 0, true},
    {"road_high_end_read_from_late_breakpoint", true, 0.5, 0, 1.0, true},
    {"road_equal_at_low_end_only", true, 0.5, 0.5, 0, true},
    {"road_equal_at_high_end_only", true, 0.5, 0, 0.5, true},
    {"sea_a_cheaper", false, 0.5, 0, 0, false},
    {"sea_equal_counts_as_not_cheaper", false, 0, 0, 0, true},
    {"sea_a_dearer", false, -0.5, 0, 0, true},
    // At sea both ends read the late breakpoint.
    {"sea_early_breakpoint_not_read", false, 0.5, 1.0, 0, false},
    {"sea_late_breakpoint_read", false, 0.5, 0, 1.0, true},
};

class EndsTest : public testing::TestWithParam<EndsCase> {};

TEST_P(EndsTest, NotCheaperAtOneEnd) {
    const EndsCase& tc = GetParam();
    const CostModel model = modelOf(tc.road);
    const Piece p = tc.road ? Piece{10, 2000, 16, 30000, 20} : Piece{10, 20, 14.5, 300, 18};
    CostCurve b = pieceCurve(p, model);
    CostCurve a = b;
    b[0].cost += tc.shiftB;
    b[1].cost += tc.shiftB;
    a[1].cost += tc.raiseLowerA;
    a[0].cost += tc.raiseUpperA;
    const double lo = a[1].time + 10 * model.epsilon * (tc.road ? 1000 : 1);
    const double hi = a[0].time - 10 * model.epsilon * (tc.road ? 1000 : 1);
    EXPECT_EQ(segmentEndsTest(a, 1, b, 1, lo, hi, model), tc.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndsTest, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<EndsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PieceCost, FormsMeetTheirBreakpoints) {
    const CostModel road = roadCostModel();
    const CostCurve r = pieceCurve({10, 2000, 16, 30000, 20}, road);
    EXPECT_EQ(pieceCostUpper(r, 1, r[0].time, road), r[0].cost);
    EXPECT_NEAR(pieceCostLower(r, 1, r[1].time, road), r[1].cost, 1e-5);
    // Both forms price the same speed; the wage runs from the late end in the
    // upper form and from the early end in the lower one.
    const double t = 1800;
    EXPECT_NEAR(pieceCostUpper(r, 1, t, road) - pieceCostLower(r, 1, t, road),
                -(2000 - 1625) * road.driverCostPerSecond, 2e-5);
    EXPECT_DOUBLE_EQ(pieceSpeed(r, 1, 1625), 20.0);

    const CostModel sea = seaCostModel(20.0);
    const CostCurve s = pieceCurve({10, 20, 14.5, 300, 18}, sea);
    EXPECT_NEAR(pieceCostUpper(s, 1, s[0].time, sea), s[0].cost, 1e-12);
    EXPECT_NEAR(pieceCostUpper(s, 1, s[1].time, sea), s[1].cost, 1e-12);
    EXPECT_EQ(pieceCostLower(s, 1, 17.0, sea), pieceCostUpper(s, 1, 17.0, sea));
}

}  // namespace
}  // namespace fleet
