#pragma once

#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"

namespace fleet {

// The latest start of service at each customer from which a vehicle can still
// be back at the depot by the model's closing time: the closing time less the
// quickest way home (services and legs at the top speed, over other customers
// where that is quicker, windows aside). Infinite when the depot never closes.
std::vector<double> latestServiceStarts(const std::vector<Customer>& customers,
                                        const CostModel& model);

// The customers as the solve reads them: each due time cut to that latest
// start, so that the arcs, the extension and the bounds never keep a schedule
// that cannot be back in time. A window the cut would close entirely keeps its
// ready time as due time; no route through that customer is back in time, and
// the route cost says so. Unchanged when the depot never closes.
std::vector<Customer> withinClosingTime(std::vector<Customer> customers, const CostModel& model);

// The customers (by id) that no route can serve and still be back by the
// closing time.
std::vector<int> customersPastClosing(const std::vector<Customer>& customers,
                                      const CostModel& model);

}  // namespace fleet
