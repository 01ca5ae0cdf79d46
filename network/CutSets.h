#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fleet {

// Whether the route visiting `ids` comes back to a customer (an ng-route's
// column): its coefficient there is its visits, so no integer solution holds it.
bool repeatsCustomer(const std::vector<int>& ids);

// How often the route visiting `ids` enters the set: its coefficient in the cut.
int32_t entriesInto(const std::vector<uint8_t>& members, const std::vector<int>& ids);

// The coefficient of the route visiting `ids` in the subset row: 1 when it
// makes two visits or more to the three (a customer visited twice counts
// twice), else 0. With a memory (by customer id; empty: every customer) a
// visit to a customer outside it forgets the visits before: the route must
// make its two visits with only the memory's customers between them. That
// coefficient is never above the full row's, so the row stays valid, and
// labels forget sooner, which keeps dominance strong.
int32_t subsetRowCoefficient(const std::array<int32_t, 3>& members, const std::vector<int>& ids,
                             const std::vector<uint8_t>& memory = {});

// The set a cut of the master is over. A capacity cut is entered by the
// routes at least as often as its set needs vehicles; a subset row holds at
// most one route that visits two of its three customers.
enum class CutKind { Capacity, SubsetRow };

struct CutSet {
    CutKind kind = CutKind::Capacity;
    std::vector<uint8_t> members;     // capacity: by customer id
    std::array<int32_t, 3> triple{};  // subset row
    std::vector<uint8_t> memory;      // subset row: by customer id; empty: every customer
};

bool sameCutSet(const CutSet& a, const CutSet& b);

// The coefficient of the route visiting `ids` in the cut's row.
int32_t cutCoefficient(const CutSet& cut, const std::vector<int>& ids);

}  // namespace fleet
