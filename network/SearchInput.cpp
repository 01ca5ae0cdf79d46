#include "network/SearchInput.h"

#include <algorithm>

#include "network/DepotClosing.h"

namespace fleet {

void packArcWords(SearchInput& input) {
    input.wordsPerRow = wordsForCustomers(input.numCustomers);
    input.feasibleArcWords = packRows(input.feasibleArcs, input.numCustomers);
}

SearchInput makeSearchInput(const InstanceData& data, int n, const CostModel& model,
                            const ArcMatrices& arcs) {
    SearchInput search;
    search.model = model;
    search.numCustomers = n;
    search.customers = withinClosingTime(data.customers, model);
    search.feasibleArcs = arcs.feasibleArcs;
    search.lowerSpeedArcs = arcs.lowerSpeedArcs;
    search.vehicleCapacity = data.vehicleCapacity;
    search.maxRoutesPerCall = std::max(1, n / 2);
    packArcWords(search);
    return search;
}

}  // namespace fleet
