#include "master/ArcMatrices.h"

namespace fleet {

// Placeholder until the arc rules land.
BitMatrix buildFeasibleArcs(const std::vector<Customer>&, int n, double, double, Fleet) {
    BitMatrix m(n, std::vector<bool>(n, false));
    for (int i = 0; i < n; ++i) m[i][i] = true;
    return m;
}

BitMatrix buildLowerSpeedArcs(const std::vector<Customer>&, double, int n, double) {
    return BitMatrix(n, std::vector<bool>(n, false));
}

}  // namespace fleet
