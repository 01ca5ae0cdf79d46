/*
 * Answers two timing questions for each ordered pair of customers, as n by n matrices.
 * buildFeasibleArcs asks whether the earliest departure from i, at the upper speed, reaches j by
 * its due time; buildLowerSpeedArcs asks whether the latest departure, at the lower speed, still
 * arrives no later than j's ready time. Pairs without a recorded distance stay false off the
 * diagonal.
 */
#include "master/ArcMatrices.h"

#include <cstddef>

namespace fleet {
namespace {

// The distance from customer i to customer j, or false when the instance is
// shorter than n and has no such record or entry: such an arc is never usable.
bool distanceBetween(const std::vector<Customer>& customers, int i, int j, double& distance) {
    if (static_cast<std::size_t>(i) >= customers.size() ||
        static_cast<std::size_t>(j) >= customers.size()) {
        return false;
    }
    const DistanceRow& row = customers[i].distances;
    if (static_cast<std::size_t>(j) >= row.size())
        return false;
    distance = static_cast<double>(row[j]);
    return true;
}

}  // namespace

BitMatrix buildFeasibleArcs(const std::vector<Customer>& customers, int n, double upperSpeed,
                            double epsilon, Fleet fleet) {
    if (n <= 0)
        return {};
    BitMatrix arcs(n, std::vector<bool>(n, false));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i == j) {
                arcs[i][j] = true;
                continue;
            }
            double distance = 0.0;
            if (!distanceBetween(customers, i, j, distance))
                continue;
            const Customer& from = customers[i];
            double arrival;
            if (fleet == Fleet::Road) {
                // Only the road fleet spends the service time before leaving. Ready at 10, service
                // 5, distance 20 and speed 2 give 25 here and 20 in the other branch, so a due
                // time of 22 rules out the road arc alone.
                arrival = (static_cast<double>(from.serviceTime) + from.readyTime) +
                          distance / upperSpeed;
            } else {
                arrival = distance / upperSpeed + from.readyTime;
            }
            // The tolerance keeps an arc whose arrival passes the due time only by rounding.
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
    BitMatrix arcs(n, std::vector<bool>(n, false));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double arrival;
            if (i == j) {
                if (static_cast<std::size_t>(j) >= customers.size())
                    continue;
                // The diagonal holds the leg from the depot, left at time 0: distance 30 at speed
                // 2 arrives at 15, so a ready time of 15 gives true and 12 gives false.
                arrival = static_cast<double>(customers[j].distanceFromDepot) / lowerSpeed;
            } else {
                double distance = 0.0;
                if (!distanceBetween(customers, i, j, distance))
                    continue;
                const Customer& from = customers[i];
                // Service counts for every fleet here. Due at 20, service 5, distance 10 and speed
                // 2 arrive at 30, so j must not be ready before 30.
                arrival =
                    (static_cast<double>(from.serviceTime) + from.dueTime) + distance / lowerSpeed;
            }
            arrival = arrival - epsilon;
            arcs[i][j] = !(customers[j].readyTime < arrival);
        }
    }
    return arcs;
}

}  // namespace fleet
