#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "labelling/Dominance.h"
#include "labelling/Label.h"

namespace fleet {

// The dominance an enumeration of routes for a set-partitioning master may
// use: between labels with the same last customer and the same visited
// customers only. Every route through the dominated one costs at least the
// route through the other with the same completion, over the same customers,
// so a solution never needs it; a label that visited fewer customers proves
// nothing of the sort, as the customers it left out must be served too.
class SameSetPool {
  public:
    void clear() { kept_.clear(); }
    // True when a kept label with the same customers dominates `label`;
    // otherwise `label` is kept and the kept ones it dominates leave.
    bool dominated(const Label& label, const DominanceRules& rules);

  private:
    struct KeyHash {
        std::size_t operator()(const std::vector<uint64_t>& key) const;
    };
    std::unordered_map<std::vector<uint64_t>, std::vector<Label>, KeyHash> kept_;
    std::vector<uint64_t> key_;
};

}  // namespace fleet
