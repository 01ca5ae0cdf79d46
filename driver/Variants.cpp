/*
 * Fills in the road and sea variants by position, in the order of ProgramVariant's fields, so two
 * swapped strings would still compile but end up in the wrong places.
 */
#include "driver/ProgramVariant.h"

namespace fleet {

ProgramVariant roadfleetVariant() {
    return {Fleet::Road,
            "Branch-and-Price-PRP-results-date-",
            " time\t objective \t gap % \t info",
            "Kestrel_Pricer",
            true,
            readRoadInstance};
}

ProgramVariant seafleetVariant() {
    return {Fleet::Sea,
            "Branch-and-Price-Maritime-Transportation-results-date-",
            " \t time\t objective \t gap %\t info",
            "Maritime-Transportation-Pricer",
            false,
            readMaritimeInstance};
}

}  // namespace fleet
