#pragma once

#include <cstdint>
#include <vector>

#include "network/SearchInput.h"
#include "run/Clock.h"

namespace fleet {

// The customer sequences of a fleet under construction, and the customers no
// route carries yet.
struct FleetDraft {
    std::vector<std::vector<int>> routes;
    std::vector<int> left;
};

// Moves customers between the routes of `draft` and the ones left over until
// every customer is on a route and no route carries more than the capacity,
// each route kept within the windows (by the labelling's own extension, the
// capacity aside). A tabu search on the load carried beyond capacity plus
// the demand left over: it moves, swaps, inserts and ejects customers, the
// move of least excess first, and takes a worse one when no better is left,
// so that it crosses the plateaus of a fleet filled to within a few
// kilograms. True when it got there within `steps` moves and the deadline;
// `draft` then holds routes that partition the customers. Every route keeps
// at least one customer.
bool packFleet(const SearchInput& input, FleetDraft& draft, int steps, uint32_t seed,
               const Deadline& deadline);

}  // namespace fleet
