#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "cost/CostModel.h"
#include "instance/InstanceData.h"
#include "labelling/Search.h"
#include "network/SearchInput.h"
#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet::testing {

// An instance read back through the program's own reader.
inline InstanceData readGenerated(const GeneratedInstance& g, Fleet fleet) {
    const int n = static_cast<int>(g.demand.size()) - 1;
    TempDir dir;
    InstanceData data = prepareInstanceData(n + 1);
    const std::string path = dir.file("instance.txt").string();
    if (fleet == Fleet::Road) {
        dir.write("instance.txt", roadFormat(g));
        readRoadInstance(path, n + 1, data);
    } else {
        dir.write("instance.txt", maritimeFormat(g));
        readMaritimeInstance(path, n, data);
    }
    return data;
}

inline bool readInstanceFile(const std::string& path, int n, Fleet fleet, InstanceData& data) {
    data = prepareInstanceData(n + 1);
    return fleet == Fleet::Road ? readRoadInstance(path, n + 1, data)
                                : readMaritimeInstance(path, n, data);
}

// A generated road instance whose windows never close and whose capacity
// never binds: searches on it grow as large as their graph lets them.
inline GeneratorOptions openWindows(uint32_t seed, int customers) {
    GeneratorOptions o;
    o.seed = seed;
    o.customers = customers;
    o.capacity = 1000000;
    o.horizon = 2000000;
    o.minWidth = 1900000;
    o.maxWidth = 2000000;
    return o;
}

// The search's input for an instance as the plug-in set-up builds it for a
// run with all its customers; no deadline unless one is given.
inline SearchInput searchInputFor(const InstanceData& data, Fleet fleet, Deadline deadline = {}) {
    const CostModel model = costModelFor(fleet, data);
    const int n = static_cast<int>(data.customers.size());
    SearchInput input = makeSearchInput(data, n, model, buildArcMatrices(data.customers, n, model));
    input.deadline = deadline;
    return input;
}

// Duals for a search: pi and the fleet dual, Farkas values when asked, the
// cuts' terms when given.
inline PricingDuals dualsOf(const std::vector<double>& pi, double fleetDual = 0.0,
                            bool farkas = false, const CutDuals* cuts = nullptr) {
    PricingDuals d = PricingDuals::none(static_cast<int>(pi.size()));
    d.pi = pi;
    d.fleetDual = fleetDual;
    d.farkas = farkas;
    if (cuts != nullptr)
        d.cuts = *cuts;
    return d;
}

// One search as the pricer runs it: the forced arcs' ends closed on `graph`
// first. `how` gives atRoot, heuristic and the bounds; its pointers are set here.
inline bool searchRoutes(const SearchInput& input, BitMatrix& graph, const PricingDuals& duals,
                         RouteList& routes, const ArcDecisions& decisions = {}, SearchCall how = {},
                         SearchStatistics* statistics = nullptr) {
    closeForcedEnds(graph, decisions);
    how.graph = &graph;
    how.decisions = &decisions;
    how.duals = &duals;
    LabelSearch search(input);
    return search.run(how, routes, statistics);
}

// How a search is asked, pointers aside.
inline SearchCall searchHow(bool atRoot, bool heuristic, CompletionBounds* bounds = nullptr) {
    SearchCall c;
    c.atRoot = atRoot;
    c.heuristic = heuristic;
    c.bounds = bounds;
    return c;
}

}  // namespace fleet::testing
