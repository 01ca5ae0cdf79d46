/*
 * Works back from the depot's closing time to the last useful start of service at each customer.
 * latestServiceStarts does the computing; withinClosingTime tightens due times with it, and
 * customersPastClosing picks out those whom even a direct trip reaches too late. Positions in the
 * customer list double as indices into the distances.
 */
#include "network/DepotClosing.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace fleet {

std::vector<double> latestServiceStarts(const std::vector<Customer>& customers,
                                        const CostModel& model) {
    const std::size_t n = customers.size();
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (!model.depotCloses())
        return std::vector<double>(n, kNever);
    // Dijkstra towards the depot: home[j] is the quickest time from the start
    // of service at j to the depot.
    const double v = model.upperSpeed;
    std::vector<double> home(n);
    for (std::size_t j = 0; j < n; ++j)
        home[j] = customers[j].serviceTime + customers[j].distanceToDepot / v;
    std::vector<char> done(n, 0);
    for (std::size_t round = 0; round < n; ++round) {
        std::size_t k = n;
        for (std::size_t j = 0; j < n; ++j) {
            if (!done[j] && (k == n || home[j] < home[k]))
                k = j;
        }
        // Times are not negative, so the smallest open value can no longer improve and is final.
        done[k] = 1;
        for (std::size_t j = 0; j < n; ++j) {
            if (done[j])
                continue;
            // With service 10, speed 2 and 100 to the depot, going straight home takes 60. Over a
            // customer 20 away whose own way home takes 30 it takes 10 + 10 + 30 = 50, so a
            // closing time of 500 allows a start at 450.
            const double via = customers[j].serviceTime + customers[j].distances[k] / v + home[k];
            home[j] = std::min(home[j], via);
        }
    }
    std::vector<double> latest(n);
    for (std::size_t j = 0; j < n; ++j)
        latest[j] = model.closingTime - home[j];
    return latest;
}

std::vector<Customer> withinClosingTime(std::vector<Customer> customers, const CostModel& model) {
    if (!model.depotCloses())
        return customers;
    const std::vector<double> latest = latestServiceStarts(customers, model);
    for (std::size_t j = 0; j < customers.size(); ++j) {
        Customer& c = customers[j];
        // The maximum comes last so that a window never ends before it opens: ready 100, due 200
        // and latest 80 give 100.
        c.dueTime = std::max(c.readyTime, std::min(c.dueTime, latest[j]));
    }
    return customers;
}

std::vector<int> customersPastClosing(const std::vector<Customer>& customers,
                                      const CostModel& model) {
    std::vector<int> past;
    const std::vector<double> latest = latestServiceStarts(customers, model);
    for (std::size_t j = 0; j < customers.size(); ++j) {
        const Customer& c = customers[j];
        // The earliest start: straight from the depot at the top speed.
        const double earliest = std::max(c.readyTime, c.distanceFromDepot / model.upperSpeed);
        // Without a closing time the latest start is infinite, the difference is minus infinity
        // and no customer is listed.
        if (earliest - latest[j] > model.epsilon)
            past.push_back(c.id);
    }
    return past;
}

}  // namespace fleet
