// Root solver and road cost curves.
//
//   ./dev build && ./dev run build/bench/bench_cost_model
//
// Time per iteration is the time of one call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <complex>
#include <functional>
#include <random>
#include <vector>

#include "cost/CostModel.h"
#include "cost/FuelCost.h"
#include "cost/Polynomial.h"
#include "labelling/CostCurve.h"
#include "labelling/Label.h"

namespace fleet {
namespace {

using Quartic = std::array<double, 5>;

// Monic quartics from random roots: four real, two real and a pair, two pairs,
// at the magnitudes of curve times; and crossing-like ones with a big constant.
std::vector<Quartic> randomQuartics(int count) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double scales[] = {1.0, 1e2, 1e3, 1e4};
    std::vector<Quartic> quartics;
    for (int i = 0; i < count; ++i) {
        const double scale = scales[i % 4];
        const int realCount = (i / 4) % 3 == 0 ? 4 : ((i / 4) % 3 == 1 ? 2 : 0);
        std::vector<std::complex<double>> roots;
        for (int k = 0; k < realCount; ++k)
            roots.emplace_back(scale * unit(random), 0.0);
        while (roots.size() < 4) {
            const std::complex<double> z(scale * unit(random), scale * unit(random));
            roots.push_back(z);
            roots.push_back(std::conj(z));
        }
        std::array<std::complex<double>, 5> p = {1.0, 0.0, 0.0, 0.0, 0.0};
        for (size_t k = 0; k < 4; ++k) {
            for (size_t m = k + 1; m > 0; --m)
                p[m] -= roots[k] * p[m - 1];
        }
        quartics.push_back({1.0, p[1].real(), p[2].real(), p[3].real(), p[4].real()});
    }
    return quartics;
}

void solveRandomQuartics(benchmark::State& state) {
    const std::vector<Quartic> quartics = randomQuartics(4096);
    size_t i = 0;
    for (auto _ : state) {
        double re[4];
        double im[4];
        int degree = solvePolynomial(quartics[i].data(), re, im);
        benchmark::DoNotOptimize(degree);
        benchmark::DoNotOptimize(re);
        benchmark::DoNotOptimize(im);
        i = (i + 1) % quartics.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(solveRandomQuartics);

// Pairs of road curve pieces as the dominance test meets them: overlapping
// intervals, stretches of 3 to 30 km sped up from 15.3..20 m/s by 0.5 to 5.
std::vector<std::array<CostCurve, 2>> piecePairs(int count) {
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int32_t> distance(3000, 30000);
    std::uniform_real_distribution<double> from(road::kLowerSpeed, 20.0);
    std::uniform_real_distribution<double> gain(0.5, 5.0);
    std::uniform_real_distribution<double> late(9000.0, 9600.0);
    std::uniform_real_distribution<double> cost(-1.0, 1.0);
    const double eps = road::kEpsilon;
    std::vector<std::array<CostCurve, 2>> pairs;
    for (int i = 0; i < count; ++i) {
        std::array<CostCurve, 2> pair;
        for (CostCurve& curve : pair) {
            const int32_t d = distance(random);
            const double s0 = from(random);
            const double s1 = s0 + gain(random);
            const double t0 = late(random);
            const double c0 = 30.0 + cost(random);
            curve = {{s0, t0, 0, c0},
                     {s1, t0 - d / s0 + d / s1, d,
                      c0 + speedFuelCost(d, s1, eps) - speedFuelCost(d, s0, eps)}};
        }
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

void solveCrossingQuartics(benchmark::State& state) {
    const CostModel model = roadCostModel();
    std::vector<Quartic> quartics;
    for (const auto& pair : piecePairs(4096)) {
        Quartic c;
        crossingCoefficients(pair[0], 1, pair[1], 1, model, c.data());
        quartics.push_back(c);
    }
    size_t i = 0;
    for (auto _ : state) {
        double re[4];
        double im[4];
        int degree = solvePolynomial(quartics[i].data(), re, im);
        benchmark::DoNotOptimize(degree);
        benchmark::DoNotOptimize(re);
        benchmark::DoNotOptimize(im);
        i = (i + 1) % quartics.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(solveCrossingQuartics);

// Coefficients and roots together, as the dominance test calls it.
void roadSegmentCrossings(benchmark::State& state) {
    const CostModel model = roadCostModel();
    const auto pairs = piecePairs(4096);
    size_t i = 0;
    for (auto _ : state) {
        double re[4];
        double im[4];
        int degree = segmentCrossings(pairs[i][0], 1, pairs[i][1], 1, re, im, model);
        benchmark::DoNotOptimize(degree);
        benchmark::DoNotOptimize(re);
        benchmark::DoNotOptimize(im);
        i = (i + 1) % pairs.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(roadSegmentCrossings);

// Road paths like those the extension leaves: every stop at its due time, the
// vehicle never waiting, speeds between the lowest speed and 23 m/s falling
// along the path; windows open early or shortly before the stop, so that
// speed-ups run into some of them.
// One path with the customers it reads.
struct RoadPath {
    std::vector<Customer> customers;
    Label label;
};

std::vector<RoadPath> roadPaths(int n, int count) {
    std::mt19937_64 random(11 + n);
    std::uniform_int_distribution<int32_t> arc(3000, 20000);
    std::uniform_real_distribution<double> speed(road::kLowerSpeed, 23.0);
    std::uniform_real_distribution<double> slack(0.0, 1.0);
    std::vector<RoadPath> paths;
    for (int l = 0; l < count; ++l) {
        RoadPath p;
        p.label.labelId = l + 1;
        p.label.visited.assign(static_cast<std::size_t>(wordsForCustomers(n)), ~uint64_t{0});
        std::vector<int32_t> arcs(n);
        std::vector<double> speeds(n);
        for (int k = 0; k < n; ++k) {
            arcs[k] = arc(random);
            speeds[k] = speed(random);
        }
        std::sort(speeds.begin(), speeds.end(), std::greater<>());
        double time = 0.0;
        for (int k = 0; k < n; ++k) {
            Customer c;
            c.id = k;
            c.serviceTime = 300;
            std::vector<int32_t> row(n, 0);
            if (k + 1 < n)
                row[k + 1] = arcs[k + 1];
            c.distances = DistanceRow(row);
            c.distanceFromDepot = k == 0 ? arcs[0] : 0;
            c.distanceToDepot = arc(random);
            time += (k == 0 ? 0.0 : 300.0) + arcs[k] / speeds[k];
            c.dueTime = time;
            c.readyTime = slack(random) < 0.3 ? time - 0.2 * arcs[k] / speeds[k] : 0.0;
            p.customers.push_back(c);
            p.label.path.push_back({k, arcs[k], speeds[k], time});
        }
        p.label.fuelReducedCost = 40.0;
        p.label.dualCost = -60.0;
        paths.push_back(std::move(p));
    }
    return paths;
}

void buildRoadCurves(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<RoadPath> paths = roadPaths(n, 64);
    const CostModel model = roadCostModel();
    size_t i = 0;
    double breakpoints = 0.0;
    for (auto _ : state) {
        // A fresh label each time: the curve starts without storage.
        RoadPath& p = paths[i];
        Label& label = p.label;
        CostCurve().swap(label.curve);
        label.routeCost = 0.0;
        label.reducedCost = 0.0;
        buildCostCurve(label, p.customers, model, false);
        benchmark::DoNotOptimize(label.reducedCost);
        breakpoints += static_cast<double>(label.curve.size());
        i = (i + 1) % paths.size();
    }
    state.counters["breakpoints"] =
        benchmark::Counter(breakpoints / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(buildRoadCurves)->Arg(5)->Arg(10)->Arg(20);

}  // namespace
}  // namespace fleet

BENCHMARK_MAIN();
