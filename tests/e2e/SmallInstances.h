#pragma once

#include "support/RunProgram.h"
#include "tools/InstanceGenerator.h"

namespace fleet::testing {

// The five-customer instances most end-to-end runs solve: a second or two each.
inline GeneratedInstance smallInstance(bool road) {
    if (!road)
        return generateInstance(maritimeOptions(11, 5));
    GeneratorOptions options;
    options.seed = 11;
    options.customers = 5;
    return generateInstance(options);
}

// road.txt and sea.txt in `dir`.
inline void writeSmallInstances(const TempDir& dir) {
    dir.write("road.txt", roadFormat(smallInstance(true)));
    dir.write("sea.txt", maritimeFormat(smallInstance(false)));
}

// instance.txt in `dir`: the generated road instance of this seed and size.
inline void writeRoadInstance(const TempDir& dir, uint32_t seed, int customers) {
    GeneratorOptions options;
    options.seed = seed;
    options.customers = customers;
    dir.write("instance.txt", roadFormat(generateInstance(options)));
}

}  // namespace fleet::testing
