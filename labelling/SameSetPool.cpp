#include "labelling/SameSetPool.h"

#include <algorithm>

namespace fleet {

std::size_t SameSetPool::KeyHash::operator()(const std::vector<uint64_t>& key) const {
    uint64_t h = 1469598103934665603ULL;
    for (const uint64_t word : key) {
        h ^= word;
        h *= 1099511628211ULL;
        h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
}

namespace {

// Over one set of customers the duals of the customers are the same, but not
// the cut terms: two orders may enter a capacity cut's set a different number
// of times or pay a subset row differently. A solution may take A in place
// of B only if A costs no more, so where B's cut terms are the dearer, A must
// be cheaper in reduced cost by the difference too.
double realCostMargin(const Label& a, const Label& b) {
    return std::max(0.0, b.dualCost - a.dualCost);
}

}  // namespace

bool SameSetPool::dominated(const Label& label, const DominanceRules& rules) {
    key_.assign(label.visited.begin(), label.visited.end());
    key_.push_back(static_cast<uint64_t>(label.lastCustomer()));
    std::vector<Label>& same = kept_[key_];
    for (const Label& other : same) {
        if (dominates(other, label, rules, realCostMargin(other, label)))
            return true;
    }
    same.erase(std::remove_if(same.begin(), same.end(),
                              [&](const Label& other) {
                                  return dominates(label, other, rules,
                                                   realCostMargin(label, other));
                              }),
               same.end());
    same.push_back(label);
    return false;
}

}  // namespace fleet
