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

bool SameSetPool::dominated(const Label& label, const DominanceRules& rules) {
    key_.assign(label.visited.begin(), label.visited.end());
    key_.push_back(static_cast<uint64_t>(label.lastCustomer()));
    std::vector<Label>& same = kept_[key_];
    for (const Label& other : same) {
        if (dominates(other, label, rules))
            return true;
    }
    same.erase(std::remove_if(same.begin(), same.end(),
                              [&](const Label& other) { return dominates(label, other, rules); }),
               same.end());
    same.push_back(label);
    return false;
}

}  // namespace fleet
