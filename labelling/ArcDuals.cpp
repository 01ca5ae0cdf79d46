#include "labelling/ArcDuals.h"

#include <algorithm>

namespace fleet {

std::vector<double> closingDuals(const std::vector<double>& pi, const ArcDuals& arcDuals) {
    if (arcDuals.empty())
        return pi;
    const int n = arcDuals.n;
    std::vector<double> closing = pi;
    // Dropping j from a route gives up the credits of its two arcs at most
    // and adds the charge of the arc that replaces them, if any.
    double charge = 0.0;
    for (double value : arcDuals.values)
        charge = std::max(charge, value);
    for (int j = 0; j < n; ++j) {
        double in = 0.0;
        double out = 0.0;
        for (int i = -1; i < n; ++i) {
            if (i != j)
                in = std::min(in, arcDuals.at(i, j));
        }
        for (int k = 0; k < n; ++k) {
            if (k != j)
                out = std::min(out, arcDuals.at(j, k));
        }
        closing[j] += in + out - charge;
    }
    return closing;
}

}  // namespace fleet
