/*
 * Derives from the time windows which arcs a vehicle can drive in time and on which it is sure to
 * wait, as n by n bit matrices. buildArcMatrices is the way in: it gives both builders the same
 * customers, with windows cut first when the depot closes. packRows then turns a matrix into words
 * for bit operations, and arcsBetweenCustomers counts its entries off the diagonal.
 */
#include "network/ArcMatrices.h"

#include <cassert>
#include <cstddef>

#include "network/DepotClosing.h"

namespace fleet {
namespace {

// The readers make exactly n records with n distances each.
void assertInstanceShape(const std::vector<Customer>& customers, int n) {
    assert(static_cast<int>(customers.size()) == n);
    // With NDEBUG the assertions vanish, so the loop variable and both parameters would otherwise
    // draw unused warnings.
    for ([[maybe_unused]] const Customer& c : customers)
        assert(static_cast<int>(c.distances.size()) == n);
    (void)customers;
    (void)n;
}

}  // namespace

BitMatrix buildFeasibleArcs(const std::vector<Customer>& customers, int n, const CostModel& model) {
    if (n <= 0)
        return {};
    const double upperSpeed = model.upperSpeed;
    const double epsilon = model.epsilon;
    assertInstanceShape(customers, n);
    BitMatrix arcs(n, std::vector<bool>(n, false));
    for (int i = 0; i < n; ++i) {
        const Customer& from = customers[i];
        for (int j = 0; j < n; ++j) {
            if (i == j) {
                arcs[i][j] = true;
                continue;
            }
            const double distance = static_cast<double>(from.distances[j]);
            double arrival;
            if (model.arcsWaitForService()) {
                arrival = (static_cast<double>(from.serviceTime) + from.readyTime) +
                          distance / upperSpeed;
            } else {
                arrival = distance / upperSpeed + from.readyTime;
            }
            // The earliest departure at the highest speed gives the earliest arrival, and taking
            // epsilon off it lets a tie blurred by rounding pass. With ready time 100, service 10,
            // distance 40 and speed 2 the arrival is 130 where service counts: a due time of 130
            // keeps the arc, 129 drops it.
            arrival = arrival - epsilon;
            arcs[i][j] = !(arrival > customers[j].dueTime);
        }
    }
    return arcs;
}

BitMatrix buildLowerSpeedArcs(const std::vector<Customer>& customers, double lowerSpeed, int n,
                              double epsilon) {
    if (n <= 0)
        return {};
    assertInstanceShape(customers, n);
    BitMatrix arcs(n, std::vector<bool>(n, false));
    for (int i = 0; i < n; ++i) {
        const Customer& from = customers[i];
        for (int j = 0; j < n; ++j) {
            double arrival;
            if (i == j) {
                // The depot leg is timed from a departure at 0, with no service or window at its
                // tail.
                arrival = static_cast<double>(customers[j].distanceFromDepot) / lowerSpeed;
            } else {
                const double distance = static_cast<double>(from.distances[j]);
                arrival =
                    (static_cast<double>(from.serviceTime) + from.dueTime) + distance / lowerSpeed;
            }
            arrival = arrival - epsilon;
            // The latest departure at the lowest speed gives the latest arrival, and the bit is
            // set when the window opens no earlier than that. Due time 50, service 10, distance 40
            // and speed 2 arrive at 80, so a ready time of 80 sets the bit and 79 clears it.
            arcs[i][j] = !(customers[j].readyTime < arrival);
        }
    }
    return arcs;
}

ArcMatrices buildArcMatrices(const std::vector<Customer>& customers, int n,
                             const CostModel& model) {
    ArcMatrices arcs;
    if (model.depotCloses()) {
        // The windows the search reads.
        const std::vector<Customer> closed = withinClosingTime(customers, model);
        arcs.feasibleArcs = buildFeasibleArcs(closed, n, model);
        arcs.lowerSpeedArcs = buildLowerSpeedArcs(closed, model.lowerSpeed, n, model.epsilon);
        return arcs;
    }
    arcs.feasibleArcs = buildFeasibleArcs(customers, n, model);
    arcs.lowerSpeedArcs = buildLowerSpeedArcs(customers, model.lowerSpeed, n, model.epsilon);
    return arcs;
}

WordRows packRows(const BitMatrix& matrix, int n) {
    assert(static_cast<int>(matrix.size()) == n);
    const int words = wordsForCustomers(n);
    WordRows rows(n, WordRow(words, 0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // setBit only adds bits, so the rows must start at zero. For n = 70 a row has two
            // words, and customer 65 is bit 1 of word 1.
            if (matrix[i][j])
                setBit(rows[i].data(), j);
        }
    }
    return rows;
}

std::size_t arcsBetweenCustomers(const BitMatrix& matrix) {
    std::size_t arcs = 0;
    for (std::size_t i = 0; i < matrix.size(); ++i) {
        for (std::size_t j = 0; j < matrix[i].size(); ++j)
            arcs += j != i && matrix[i][j] ? 1 : 0;
    }
    return arcs;
}

}  // namespace fleet
