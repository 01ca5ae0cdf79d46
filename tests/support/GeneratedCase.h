#pragma once

#include <cstdint>

#include "cost/CostModel.h"
#include "tools/InstanceGenerator.h"

namespace fleet::testing {

// The generator's options for a row of a table of generated cases: the
// program's defaults for its fleet, with the row's capacity and window widths
// where it gives them (0: the generator's).
inline GeneratorOptions generatedCaseOptions(Fleet fleet, uint32_t seed, int customers,
                                             int capacity, int minWidth, int maxWidth) {
    GeneratorOptions options =
        fleet == Fleet::Sea ? maritimeOptions(seed, customers) : GeneratorOptions{};
    options.seed = seed;
    options.customers = customers;
    if (capacity > 0)
        options.capacity = capacity;
    if (maxWidth > 0) {
        options.minWidth = minWidth;
        options.maxWidth = maxWidth;
    }
    return options;
}

}  // namespace fleet::testing
