#include "labelling/CutDuals.h"

#include <algorithm>

namespace fleet {

void CutDuals::addSubsetRow(const std::array<int32_t, 3>& members, double charge) {
    if (rowsOf.size() < static_cast<std::size_t>(n))
        rowsOf.resize(n);
    const auto r = static_cast<int32_t>(subsetRows.size());
    subsetRows.push_back(members);
    charges.push_back(std::max(charge, 0.0));
    if (rowWordCount == 0)
        rowWordCount = (n + 63) / 64;
    const std::size_t first = rowWords.size();
    rowWords.resize(first + static_cast<std::size_t>(rowWordCount), 0);
    for (int32_t c : members) {
        rowsOf[c].push_back(r);
        rowWords[first + static_cast<std::size_t>(c / 64)] |= uint64_t{1} << (c % 64);
    }
}

double CutDuals::subsetRowCharge(const std::vector<Stop>& path) const {
    if (subsetRows.empty())
        return 0.0;
    // A row pays when its second customer comes: count the visits per row.
    thread_local std::vector<uint8_t> visits;
    visits.assign(subsetRows.size(), 0);
    double total = 0.0;
    for (const Stop& stop : path) {
        for (int32_t r : rowsOf[stop.customer]) {
            if (++visits[r] == 2)
                total += charges[r];
        }
    }
    return total;
}

std::vector<double> closingDuals(const std::vector<double>& pi, const CutDuals& cutDuals) {
    if (cutDuals.values.empty())
        return pi;
    const int n = cutDuals.n;
    std::vector<double> closing = pi;
    // Dropping j from a route gives up the credits of its two arcs at most
    // and adds the charge of the arc that replaces them, if any.
    double charge = 0.0;
    for (double value : cutDuals.values)
        charge = std::max(charge, value);
    for (int j = 0; j < n; ++j) {
        double in = 0.0;
        double out = 0.0;
        for (int i = -1; i < n; ++i) {
            if (i != j)
                in = std::min(in, cutDuals.at(i, j));
        }
        for (int k = 0; k < n; ++k) {
            if (k != j)
                out = std::min(out, cutDuals.at(j, k));
        }
        closing[j] += in + out - charge;
    }
    return closing;
}

void CutDuals::addCapacitySet(const std::vector<uint8_t>& members, double dual) {
    CutDuals& cutDuals = *this;
    const int n = cutDuals.n;
    if (cutDuals.values.empty())
        cutDuals.values.assign(static_cast<std::size_t>(n + 1) * n, 0.0);
    for (int from = 0; from <= n; ++from) {
        if (from < n && members[from])
            continue;
        double* row = &cutDuals.values[static_cast<std::size_t>(from) * n];
        for (int to = 0; to < n; ++to) {
            if (members[to])
                row[to] -= dual;
        }
    }
}

}  // namespace fleet
