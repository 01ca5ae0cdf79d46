// The labelling search with fixed duals.
//
//   ./dev build && ./dev run build/bench/bench_labelling
//
// Time per iteration is one search at the root, graph reduction included:
// "exact" on the exact arc set, "heuristic" on the thinned one. The counters
// give the labels created (label numbers used, failed extensions included) per
// search and per second, the labels that survived dominance and the routes
// returned. Instances: the project's generator with windows of 2500 to 5000 s
// (road, 10 to 50 customers) and 60 to 120 h (sea, 10 to 100 ports; 100 fill
// pools of thousands of labels, two words per visited set), and, when the
// shared data is present, PRPLIB's UK10_01, UK15_01 and UK25_01 and the tighter-window UK10_01-B,
// UK25_01-B and UK50_01-B. "-basic" rows run the search as first built, except on UK25_01, whose
// exact search is timed for 60 s. "pruned" counts the labels dropped by their completion bound.
// Duals: each customer's pi is minus the cost of its one-customer route, as after a first round of
// columns; the fleet dual is 0.
// --poolindex=N: the least pool the search indexes (0: every pool scanned).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "instance/InstanceData.h"
#include "labelling/CostCurve.h"
#include "labelling/Extension.h"
#include "labelling/Search.h"
#include "network/SearchInput.h"
#include "run/Clock.h"
#include "tools/InstanceGenerator.h"

namespace fleet {
namespace {

int32_t poolIndex = Tuning{}.search.poolIndex;

struct Setup {
    SearchInput input;
    std::vector<double> pi;
};

bool readInstance(const std::string& path, int n, Fleet fleet, InstanceData& data) {
    data = prepareInstanceData(n + 1);
    return fleet == Fleet::Road ? readRoadInstance(path, n + 1, data)
                                : readMaritimeInstance(path, n, data);
}

// Writes a generated instance to a file and reads it back with the reader.
bool generatedInstance(int n, Fleet fleet, InstanceData& data) {
    GeneratorOptions options = maritimeOptions(1, n);
    options.minWidth = 60;
    options.maxWidth = 120;
    if (fleet == Fleet::Road) {
        options = GeneratorOptions{};
        options.customers = n;
        options.minWidth = 2500;
        options.maxWidth = 5000;
    }
    const GeneratedInstance g = generateInstance(options);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench-labelling-" + std::to_string(n) + ".txt"))
            .string();
    {
        std::ofstream out(path);
        out << (fleet == Fleet::Road ? roadFormat(g) : maritimeFormat(g));
    }
    const bool ok = readInstance(path, n, fleet, data);
    std::filesystem::remove(path);
    return ok;
}

std::unique_ptr<Setup> makeSetup(const InstanceData& data, Fleet fleet) {
    auto s = std::make_unique<Setup>();
    const int n = static_cast<int>(data.customers.size());
    const CostModel road = costModelFor(fleet, data);
    s->input = makeSearchInput(data, n, road, buildArcMatrices(data.customers, n, road));
    const CostModel& model = s->input.model;
    // pi = minus the cost of each one-customer route.
    const BitMatrix all(n, std::vector<bool>(n, true));
    const PricingDuals zero = PricingDuals::none(n);
    const LabelMaker maker(s->input.customers, model, s->input.lowerSpeedArcs, all,
                           static_cast<double>(data.vehicleCapacity));
    s->pi.assign(n, 0.0);
    Label l;
    for (const Customer& c : s->input.customers) {
        if (!maker.root(c.id, zero, l))
            continue;
        maker.price(l, false);
        s->pi[c.id] = -l.routeCost;
    }
    return s;
}

void runSearch(benchmark::State& state, const Setup& s, bool heuristic, SearchMethod method,
               double secondsCap) {
    SearchInput p = s.input;
    p.method = method;
    p.tuning.search.poolIndex = poolIndex;
    if (secondsCap < 1e20)
        p.clockCadence = 1000;  // a capped search reads the clock often enough
    bool complete = true;
    SearchStatistics stats;
    int64_t created = 0;
    std::size_t routes = 0;
    PricingDuals duals = PricingDuals::none(p.numCustomers);
    duals.pi = s.pi;
    const ArcDecisions none;
    LabelSearch search(p);
    for (auto _ : state) {
        BitMatrix graph =
            heuristic ? buildHeuristicPricingGraph(p.feasibleArcs, s.pi, 0.0, p.numCustomers, {},
                                                   p.model.epsilon, p.reductionShare, p.customers)
                      : buildPricingGraph(p.feasibleArcs, s.pi, 0.0, p.numCustomers, {}, p.model);
        RouteList list;
        p.deadline = {clockMilliseconds(), secondsCap};
        const SearchCall call{&graph, &none, &duals, true, heuristic, nullptr};
        complete = search.run(call, list, &stats) && complete;
        created += stats.labelsCreated;
        routes = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["labels"] = static_cast<double>(stats.labelsCreated);
    state.counters["queued"] = static_cast<double>(stats.labelsQueued);
    state.counters["pruned"] = static_cast<double>(stats.prunedByBound);
    state.counters["routes"] = static_cast<double>(routes);
    if (secondsCap < 1e20)
        state.counters["complete"] = complete ? 1.0 : 0.0;
    state.counters["labels/s"] =
        benchmark::Counter(static_cast<double>(created), benchmark::Counter::kIsRate);
}

// Each search in both methods; `basic` false leaves out the search as
// first built where one exact search of it takes minutes. A search stops
// after `secondsCap` (the counter "complete" then says whether it ended).
void registerInstance(const std::string& name, const InstanceData& data, Fleet fleet,
                      bool basic = true, double secondsCap = 1e20) {
    std::shared_ptr<Setup> setup = makeSetup(data, fleet);
    for (SearchMethod method : {SearchMethod::Bounded, SearchMethod::Basic}) {
        const bool first = method == SearchMethod::Basic;
        if (first && !basic)
            continue;
        for (bool heuristic : {false, true}) {
            const std::string full =
                name + (heuristic ? "/heuristic" : "/exact") + (first ? "-basic" : "");
            benchmark::RegisterBenchmark(
                full.c_str(),
                [setup, heuristic, method, secondsCap](benchmark::State& state) {
                    runSearch(state, *setup, heuristic, method, secondsCap);
                })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
}

void registerAll() {
    for (int n : {10, 25, 50}) {
        InstanceData data;
        if (generatedInstance(n, Fleet::Road, data)) {
            registerInstance("road/generated/" + std::to_string(n), data, Fleet::Road);
        }
    }
    for (int n : {10, 25, 50, 100}) {
        InstanceData data;
        if (generatedInstance(n, Fleet::Sea, data)) {
            registerInstance("sea/generated/" + std::to_string(n), data, Fleet::Sea);
        }
    }
    const struct {
        const char* file;
        int n;
        bool basic;
        double secondsCap;
    } real[] = {{"UK10_01.txt", 10, true, 1e20},
                {"UK15_01.txt", 15, true, 1e20},
                // With these duals, nearly every route of UK25_01's wide
                // windows has a negative reduced cost: its exact search does
                // not end within minutes, so it is timed for 60 s.
                {"UK25_01.txt", 25, false, 60.0},
                {"kramer2015_setB/UK10_01-B.txt", 10, true, 1e20},
                {"kramer2015_setB/UK25_01-B.txt", 25, true, 1e20},
                {"kramer2015_setB/UK50_01-B.txt", 50, true, 1e20}};
    for (const auto& r : real) {
        const std::string path = std::string(FLEET_SHARED_DATA) + "/prplib/" + r.file;
        InstanceData data;
        if (!std::filesystem::exists(path) || !readInstance(path, r.n, Fleet::Road, data)) {
            std::printf("%s not found: skipped\n", path.c_str());
            continue;
        }
        std::string name = r.file;
        name = name.substr(name.rfind('/') + 1);
        name = name.substr(0, name.size() - 4);
        registerInstance("road/prplib/" + name, data, Fleet::Road, r.basic, r.secondsCap);
    }
}

}  // namespace
}  // namespace fleet

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // What is left after the benchmark's own flags: --poolindex=0 scans every
    // pool, to set the two side by side.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--poolindex=", 0) == 0)
            fleet::poolIndex = std::stoi(arg.substr(12));
    }
    fleet::registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
