/*
 * Gathers what the labelling search reads from the instance, the cost model and the arc matrices.
 * makeSearchInput comes first; buildNgMemory then needs its customers and their number. The word
 * rows are a copy, so a later change to feasibleArcs calls for packArcWords again.
 */
#include "network/SearchInput.h"

#include <algorithm>
#include <numeric>

#include "network/DepotClosing.h"

namespace fleet {

void packArcWords(SearchInput& input) {
    input.wordsPerRow = wordsForCustomers(input.numCustomers);
    input.feasibleArcWords = packRows(input.feasibleArcs, input.numCustomers);
}

std::vector<int> nearestFirst(const std::vector<Customer>& customers, int n, int i) {
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto apart = [&](int j) {
        return static_cast<double>(customers[i].distances[j]) + customers[j].distances[i];
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Puts i first even if another customer is at distance 0, and gives false for i against
        // itself, as the sort's strict ordering requires.
        if (a == i || b == i)
            return a == i && b != i;
        return apart(a) < apart(b);
    });
    return order;
}

void buildNgMemory(SearchInput& input, int size) {
    input.ngMemory.clear();
    if (size <= 0)
        return;
    const int n = input.numCustomers;
    const int kept = std::min(size, n);
    // The tuning must be in place before this, as assigning it later would undo the cut. The value
    // only goes down: 12 becomes 8 for size 8, and a later call with 10 leaves 8.
    input.tuning.bounds.neighbours = std::min(input.tuning.bounds.neighbours, size);
    const int words = wordsForCustomers(n);
    input.ngMemory.assign(n, WordRow(words, 0));
    for (int i = 0; i < n; ++i) {
        const std::vector<int> order = nearestFirst(input.customers, n, i);
        for (int k = 0; k < kept; ++k)
            setBit(input.ngMemory[i].data(), order[k]);
    }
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
