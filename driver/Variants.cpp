#include "driver/ProgramVariant.h"

namespace fleet {

ProgramVariant roadfleetVariant() {
    return {Fleet::Road,
            "Branch-and-Price-PRP-results-date-",
            " time\t objective \t gap % \t info",
            "Kestrel_Pricer",
            road::kLowerSpeed,
            road::kCostOptimalSpeed,
            road::kDriverCostPerSecond,
            road::kEpsilon,
            road::kUpperSpeed,
            true,
            readRoadInstance};
}

ProgramVariant seafleetVariant() {
    return {Fleet::Sea,
            "Branch-and-Price-Maritime-Transportation-results-date-",
            " \t time\t objective \t gap %\t info",
            "Maritime-Transportation-Pricer",
            sea::kLowerSpeed,
            0.0,
            0.0,
            sea::kEpsilon,
            0.0,
            false,
            readMaritimeInstance};
}

}  // namespace fleet
