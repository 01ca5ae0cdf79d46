/*
 * Computes a route's coefficient in a cut from its customer ids in visiting order, cutCoefficient
 * picking the rule by the cut's kind. Ids index the membership and memory vectors directly.
 */
#include "network/CutSets.h"

#include <algorithm>

namespace fleet {

bool repeatsCustomer(const std::vector<int>& ids) {
    std::vector<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

int32_t entriesInto(const std::vector<uint8_t>& members, const std::vector<int>& ids) {
    int32_t entries = 0;
    bool inside = false;
    for (int id : ids) {
        const bool member = members[id] != 0;
        if (member && !inside)
            ++entries;
        // Only a step from outside to inside counts: with members 2 and 3, the route 1, 2, 3, 4, 2
        // enters twice.
        inside = member;
    }
    return entries;
}

int32_t subsetRowCoefficient(const std::array<int32_t, 3>& members, const std::vector<int>& ids,
                             const std::vector<uint8_t>& memory) {
    int visits = 0;
    for (int id : ids) {
        if (id == members[0] || id == members[1] || id == members[2]) {
            if (++visits == 2)
                return 1;
        } else if (!memory.empty() && memory[id] == 0) {
            // With triple 1, 2, 3 and 6 outside the memory, the route 1, 6, 2 gives 0, while 1, 2,
            // 6 has already returned 1.
            visits = 0;
        }
    }
    return 0;
}

bool sameCutSet(const CutSet& a, const CutSet& b) {
    // Memory is left out: subset rows over the same triple compare equal even when their memories
    // differ.
    return a.kind == b.kind &&
           (a.kind == CutKind::Capacity ? a.members == b.members : a.triple == b.triple);
}

int32_t cutCoefficient(const CutSet& cut, const std::vector<int>& ids) {
    return cut.kind == CutKind::Capacity ? entriesInto(cut.members, ids)
                                         : subsetRowCoefficient(cut.triple, ids, cut.memory);
}

}  // namespace fleet
