#include "labelling/CutDuals.h"

#include <algorithm>

namespace fleet {

void CutDuals::addSubsetRow(const std::array<int32_t, 3>& members, double charge,
                            const std::vector<uint8_t>& memory) {
    if (rowsOf.size() < static_cast<std::size_t>(n))
        rowsOf.resize(n);
    const auto r = static_cast<int32_t>(subsetRows.size());
    subsetRows.push_back(members);
    charges.push_back(std::max(charge, 0.0));
    if (rowWordCount == 0)
        rowWordCount = (n + 63) / 64;
    const std::size_t first = rowWords.size();
    rowWords.resize(first + static_cast<std::size_t>(rowWordCount), 0);
    memoryWords.resize(first + static_cast<std::size_t>(rowWordCount), 0);
    for (int c = 0; c < n; ++c) {
        // The row's own customers are always in its memory.
        const bool kept = memory.empty() || memory[c] != 0 || c == members[0] || c == members[1] ||
                          c == members[2];
        if (kept)
            memoryWords[first + static_cast<std::size_t>(c / 64)] |= uint64_t{1} << (c % 64);
        else
            limitedMemory = true;
    }
    for (int32_t c : members) {
        rowsOf[c].push_back(r);
        rowWords[first + static_cast<std::size_t>(c / 64)] |= uint64_t{1} << (c % 64);
    }
}

namespace {

// Walks the path counting each row's visits up to 2 (paid, once), a row at
// one visit forgetting it at a customer outside its memory; calls
// `paid(r)` where row r is paid.
template <class Paid>
void countRows(const CutDuals& cuts, const std::vector<Stop>& path, std::vector<uint8_t>& visits,
               Paid&& paid) {
    visits.assign(cuts.subsetRows.size(), 0);
    thread_local std::vector<int32_t> open;  // rows at one visit that may forget it
    open.clear();
    const auto stride = static_cast<std::size_t>(cuts.rowWordCount);
    for (const Stop& stop : path) {
        const int c = stop.customer;
        if (cuts.limitedMemory) {
            std::size_t kept = 0;
            for (int32_t r : open) {
                if (visits[r] != 1)
                    continue;  // paid since: it stays paid
                const uint64_t word =
                    cuts.memoryWords[static_cast<std::size_t>(r) * stride + c / 64];
                if ((word >> (c % 64) & 1) == 0)
                    visits[r] = 0;
                else
                    open[kept++] = r;
            }
            open.resize(kept);
        }
        for (int32_t r : cuts.rowsOf[c]) {
            if (visits[r] >= 2)
                continue;
            if (++visits[r] == 2)
                paid(r);
            else if (cuts.limitedMemory)
                open.push_back(r);
        }
    }
}

}  // namespace

double CutDuals::subsetRowCharge(const std::vector<Stop>& path) const {
    if (subsetRows.empty())
        return 0.0;
    // A row pays when its second customer comes.
    thread_local std::vector<uint8_t> visits;
    double total = 0.0;
    countRows(*this, path, visits, [&](int32_t r) { total += charges[r]; });
    return total;
}

void CutDuals::rowCountsOnPath(const std::vector<Stop>& path, std::vector<uint8_t>& out) const {
    countRows(*this, path, out, [](int32_t) {});
}

uint64_t CutDuals::oneOfRowsOnPath(const std::vector<Stop>& path) const {
    thread_local std::vector<uint8_t> visits;
    rowCountsOnPath(path, visits);
    uint64_t mask = 0;
    const std::size_t rows = std::min<std::size_t>(visits.size(), 64);
    for (std::size_t r = 0; r < rows; ++r)
        mask |= static_cast<uint64_t>(visits[r] == 1) << r;
    return mask;
}

std::vector<double> closingDuals(const std::vector<double>& pi, const CutDuals& cutDuals) {
    std::vector<double> closing = pi;
    // A route that leaves out a customer outside a row's memory may come to
    // pay the row: leaving it out may cost that row's charge.
    if (cutDuals.limitedMemory) {
        const auto stride = static_cast<std::size_t>(cutDuals.rowWordCount);
        for (std::size_t r = 0; r < cutDuals.subsetRows.size(); ++r) {
            const uint64_t* memory = &cutDuals.memoryWords[r * stride];
            for (int j = 0; j < cutDuals.n && j < static_cast<int>(closing.size()); ++j) {
                if ((memory[j / 64] >> (j % 64) & 1) == 0)
                    closing[j] -= cutDuals.charges[r];
            }
        }
    }
    if (cutDuals.values.empty())
        return closing;
    const int n = cutDuals.n;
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
