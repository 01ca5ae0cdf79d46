/*
 * Recomputes a solution's loads, times, fuel and costs from the instance and the cost model, and
 * records disagreements as lines of text rather than stopping at the first. checkSolution compares
 * the header, then the coverage, then walks each route with a RouteCheck that appends to the same
 * list; checkSolutionFile adds the figures a JSON file states beside them. checkVrplib has node
 * orders alone and replays each route at top speed. Coverage has to come before the routes are
 * walked, because the walk uses node - 1 as an index without testing it.
 */
#include "solution/Checker.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "cost/FuelCost.h"

namespace fleet {
namespace {

// Ten significant digits hide rounding noise in messages, so two figures that differ beyond them
// can print alike; the comparisons use the full values.
std::string num(double value) {
    char out[40];
    std::snprintf(out, sizeof out, "%.10g", value);
    return out;
}

// The relative part covers rounding in large times: at t = 10000 it adds 0.00001 to the model's
// epsilon, at t = 0 nothing.
double timeTolerance(double t, const CostModel& model) {
    return model.epsilon + 1e-9 * std::fabs(t);
}

// The allowance is absolute and comes on top of one part in a million of the larger value. For
// 1000 and 1000.0005 the margin is about 0.001, so they agree even with allowance 0. Near zero the
// relative part vanishes and the allowance alone decides.
bool sameCost(double a, double b, double allowance) {
    return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b)) + allowance;
}

// The instance's distance between two nodes of the file's numbering.
int32_t distanceBetween(const std::vector<Customer>& customers, int from, int to) {
    // Node 0 is the depot, whose distances are kept with the customers; customer v sits at index v
    // - 1. From 3 to 5 the result is customers[2].distances[4]. At most one of the two nodes may
    // be 0.
    if (from == 0)
        return customers[to - 1].distanceFromDepot;
    if (to == 0)
        return customers[from - 1].distanceToDepot;
    return customers[from - 1].distances[to - 1];
}

// Checks one route against the instance and the cost model. run() leads: it has checkFigures
// recompute the load, follows the legs with that load, and ends in checkCosts. Input and violation
// list are held by reference, so both must outlive the object, and the list must not be replaced
// while it is in use.
class RouteCheck {
  public:
    RouteCheck(const CheckInput& input, int number, std::vector<std::string>& violations)
        : input_(input), model_(input.model), number_(number), violations_(violations) {}

    // `where` is empty or starts with its own comma, which gives texts such as "route 2, stop 3
    // (customer 7): ...".
    void report(const std::string& where, const std::string& what) {
        violations_.push_back("route " + std::to_string(number_) + where + ": " + what);
    }

    std::string stopName(std::size_t k, int node) const {
        return ", stop " + std::to_string(k + 1) + " (customer " + std::to_string(node) + ")";
    }
    std::string legName(std::size_t k, int from, int to) const {
        return ", leg " + std::to_string(k + 1) + " (" + std::to_string(from) + " -> " +
               std::to_string(to) + ")";
    }

    // What follows from the instance and the order of the stops alone: each
    // stop's demand and service time, the route's load (within the capacity)
    // and distance, its column's name, and which schedule priced it. Returns
    // the load.
    int32_t checkFigures(const RouteReport& route) {
        const auto& customers = input_.data.customers;
        int32_t load = 0;
        int64_t distance = 0;
        std::string name = "x";
        int previous = 0;
        for (std::size_t i = 0; i < route.customers.size(); ++i) {
            const StopReport& s = route.customers[i];
            const Customer& c = customers[s.node - 1];
            if (s.demand != c.demand) {
                report(stopName(i, s.node), "demand " + std::to_string(s.demand) +
                                                " differs from the instance's " +
                                                std::to_string(c.demand));
            }
            if (s.serviceTime != c.serviceTime) {
                report(stopName(i, s.node), "service time " + std::to_string(s.serviceTime) +
                                                " differs from the instance's " +
                                                std::to_string(c.serviceTime));
            }
            // The load adds up the instance's demands, not those the file states, so a wrong
            // figure at one stop does not carry over into the route's load.
            load += c.demand;
            distance += distanceBetween(customers, previous, s.node);
            // Column names count customers from 0: the stops 3 and 1 give "x_2_0". The order of
            // the stops matters, so the same customers in another order have another name.
            name += "_" + std::to_string(s.node - 1);
            previous = s.node;
        }
        if (previous != 0)
            distance += distanceBetween(customers, previous, 0);
        if (route.load != load) {
            report("", "load " + std::to_string(route.load) +
                           " differs from its customers' demand " + std::to_string(load));
        }
        // Epsilon is slack in the route's favour; a load equal to the capacity passes.
        if (static_cast<double>(load) - model_.epsilon > input_.data.vehicleCapacity) {
            report("", "carries " + std::to_string(load) + ", more than the capacity " +
                           std::to_string(input_.data.vehicleCapacity));
        }
        if (route.distance != distance) {
            report("", "distance " + std::to_string(route.distance) +
                           " differs from the instance's " + std::to_string(distance) +
                           " along its stops");
        }
        // SCIP's name of the column: "t_" before it for one made before the
        // solve; the program cuts longer names to 254 characters.
        const bool before = route.column.rfind("t_", 0) == 0;
        // The cut applies to the name without its prefix, so a column that starts with "t_" is
        // compared on up to 254 characters after those two.
        if ((before ? route.column.substr(2) : route.column) != name.substr(0, 254)) {
            report("", "column \"" + route.column + "\" is not its customers' column " + name +
                           " (x, then each customer's number less one)");
        }
        if (route.costSource != "path schedule" && route.costSource != "sped-up stretch" &&
            route.costSource != "closing time") {
            report("", "cost schedule \"" + route.costSource +
                           "\" is not \"path schedule\", \"sped-up stretch\" or \"closing "
                           "time\"");
        }
        return load;
    }

    // The return against the depot's closing time, where it binds.
    void checkClosing(double returnTime) {
        const double closing = model_.closingTime;
        // Where the depot does not close, no return time is too late for this check.
        if (model_.depotCloses() && returnTime > closing + timeTolerance(closing, model_)) {
            report(", back at the depot",
                   "arrives at " + num(returnTime) + ", after the depot closes at " + num(closing));
        }
    }

    // The times at stop i against the instance: `earliest` is the departure
    // from the stop before plus the leg's travel time.
    void checkStopTimes(std::size_t i, const StopReport& s, double departure, double earliest) {
        const Customer& c = input_.data.customers[s.node - 1];
        const std::string where = stopName(i, s.node);
        // This test has one side: an arrival later than departure plus travel is accepted here.
        // Whether the leg's stated travel time fits its speed is tested in run().
        if (s.arrival < earliest - timeTolerance(earliest, model_)) {
            report(where, "arrives at " + num(s.arrival) + ", before departure " + num(departure) +
                              " + distance / speed = " + num(earliest));
        }
        if (s.start < s.arrival - timeTolerance(s.arrival, model_)) {
            report(where, "service starts at " + num(s.start) + ", before the arrival at " +
                              num(s.arrival));
        }
        if (s.start < c.readyTime - timeTolerance(c.readyTime, model_)) {
            report(where, "service starts at " + num(s.start) + ", before the window opens at " +
                              num(c.readyTime));
        }
        // The window limits the start of service, not its end: a start at the due time passes even
        // though the service runs on after it.
        if (s.start > c.dueTime + timeTolerance(c.dueTime, model_)) {
            report(where, "service starts at " + num(s.start) + ", after the window closes at " +
                              num(c.dueTime));
        }
        // Waiting is compared with the file's own times in both directions: arrival 90 and start
        // 100 require 10, and neither 9 nor 11 will do.
        if (std::fabs(s.waiting - (s.start - s.arrival)) > timeTolerance(s.start, model_)) {
            report(where, "waiting " + num(s.waiting) +
                              " differs from start - arrival = " + num(s.start - s.arrival));
        }
        const double served = s.start + c.serviceTime;
        // Leaving later than the end of service is accepted; leaving sooner would cut the service
        // time.
        if (s.departure < served - timeTolerance(served, model_)) {
            report(where, "leaves at " + num(s.departure) + ", before its service of " +
                              std::to_string(c.serviceTime) + " ends at " + num(served));
        }
        // The window is stated, not computed, so it has to match exactly and gets no tolerance.
        if (s.ready != c.readyTime || s.due != c.dueTime) {
            report(where, "window [" + num(s.ready) + ", " + num(s.due) +
                              "] differs from the instance's [" + num(c.readyTime) + ", " +
                              num(c.dueTime) + "]");
        }
    }

    // Returns the recomputed route cost. The stops hold customer nodes only
    // (coverage has checked them).
    double run(const RouteReport& route) {
        const auto& customers = input_.data.customers;
        const bool road = model_.fuelGrowsWithLoad();
        const double eps = model_.epsilon;
        const std::size_t k = route.customers.size();
        if (k == 0)
            report("", "visits no customer");
        const int32_t load = checkFigures(route);

        // The tolerance at time 0 is the model's epsilon alone, since its relative part is 0.
        if (std::fabs(route.departure) > timeTolerance(0.0, model_)) {
            report(", stop 0 (depot)",
                   "leaves the depot at " + num(route.departure) + "; vehicles leave at time 0");
        }
        // k customers need k + 1 legs, the last one back to the depot. With another count the loop
        // below could not pair legs with stops, so the route's times and costs are left unchecked
        // and 0 is returned, which then enters the recomputed total.
        if (route.legs.size() != k + 1) {
            report("", "has " + std::to_string(route.legs.size()) + " legs; " +
                           std::to_string(k + 1) + " expected for " + std::to_string(k) +
                           " customers");
            return 0.0;
        }

        double fuel = 0.0;
        double departure = route.departure;
        // The vehicle starts with the whole recomputed load and sheds each customer's demand on
        // leaving: demands 3 and 5 give legs carrying 8, 5 and 0.
        int32_t onBoard = load;
        int previous = 0;
        for (std::size_t i = 0; i <= k; ++i) {
            // The loop runs one step past the last stop, and that step leads to node 0. The stops
            // 4 and 7 give the legs 0 -> 4, 4 -> 7 and 7 -> 0.
            const int node = i < k ? route.customers[i].node : 0;
            const LegReport& leg = route.legs[i];
            const std::string legWhere = legName(i, previous, node);
            if (leg.from != previous || leg.to != node) {
                report(legWhere, "the leg runs from " + std::to_string(leg.from) + " to " +
                                     std::to_string(leg.to) + ", not between its stops");
            }
            const int32_t distance = distanceBetween(customers, previous, node);
            if (leg.distance != distance) {
                report(legWhere, "distance " + std::to_string(leg.distance) +
                                     " differs from the instance's " + std::to_string(distance));
            }
            // Where fuel does not depend on the load, a leg may state 0 instead of the load on
            // board; where it does, the two must be equal.
            if (leg.load != onBoard && (road || leg.load != 0)) {
                report(legWhere, "load " + std::to_string(leg.load) + " differs from the " +
                                     std::to_string(onBoard) + " on board");
            }
            const double speed = leg.speed;
            // The negated comparison catches a NaN as well as zero and negative speeds. The walk
            // ends before the division, so what follows on this route stays unchecked and the fuel
            // of the legs so far is returned.
            if (!(speed > 0.0)) {
                report(legWhere, "speed " + num(speed) + " is not positive");
                return fuel;
            }
            if (speed < model_.lowerSpeed - eps || speed > model_.upperSpeed + eps) {
                report(legWhere, "speed " + num(speed) + " lies outside [" +
                                     num(model_.lowerSpeed) + ", " + num(model_.upperSpeed) + "]");
            }
            // A speed outside the limits has been reported but is still used from here on, so that
            // the times and fuel are judged by the speed the file states.
            const double travel = static_cast<double>(distance) / speed;
            if (std::fabs(leg.travelTime - travel) > timeTolerance(travel, model_)) {
                report(legWhere, "travel time " + num(leg.travelTime) +
                                     " differs from distance / speed = " + num(travel));
            }
            // The road prices the leg with the load it carries; the way back is empty.
            const double legFuel = legFuelCost(model_, distance, speed, road ? onBoard : 0);
            // When the model cuts costs to its grid, a leg's stated fuel may differ by one epsilon
            // more than rounding explains.
            if (!sameCost(leg.fuelCost, legFuel, model_.cutsToGrid() ? eps : 0.0)) {
                report(legWhere, "fuel cost " + num(leg.fuelCost) + " differs from the formula's " +
                                     num(legFuel));
            }
            if (model_.fuelInLitres()) {
                // Litres follow from the stated fuel cost, and CO2 below from the stated litres.
                // Each conversion is thus judged by itself, and one wrong fuel cost does not bring
                // two more violations.
                const double litres = fuelLitres(model_, leg.fuelCost);
                if (!sameCost(leg.fuelLitres, litres, 0.0)) {
                    report(legWhere, "fuel " + num(leg.fuelLitres) +
                                         " l differs from fuel cost / " +
                                         num(model_.roadFuel.price) + " = " + num(litres));
                }
                if (!sameCost(leg.co2Kg, co2Kilograms(leg.fuelLitres), 0.0)) {
                    report(legWhere, "CO2 " + num(leg.co2Kg) + " kg differs from " +
                                         num(kCo2KgPerLitre) + " kg per litre");
                }
            }
            // The sum takes the recomputed fuel, which keeps the returned cost independent of the
            // file's fuel figures; the speeds still come from the file.
            fuel += legFuel;

            const double earliest = departure + travel;
            // The last leg has no stop behind it: it is compared with the route's return time, and
            // the break keeps route.customers[k] from being read.
            if (i == k) {
                if (route.returnTime < earliest - timeTolerance(earliest, model_)) {
                    report(", back at the depot", "arrives at " + num(route.returnTime) +
                                                      ", before departure " + num(departure) +
                                                      " + distance / speed = " + num(earliest));
                }
                checkClosing(route.returnTime);
                break;
            }
            const StopReport& s = route.customers[i];
            checkStopTimes(i, s, departure, earliest);
            // The next leg starts from the departure the file states, so a wrong time is reported
            // where it occurs and does not shift all later stops.
            departure = s.departure;
            onBoard -= customers[node - 1].demand;
            previous = node;
        }
        return checkCosts(route, fuel);
    }

    // The route's fuel, wage and cost against its legs' recomputed `fuel`;
    // returns the recomputed cost.
    double checkCosts(const RouteReport& route, double fuel) {
        const bool paid = model_.paysDriver();
        const double eps = model_.epsilon;
        const int legs = static_cast<int>(route.legs.size());
        // Each leg may be off by one epsilon on the grid, so the sum of three legs may be off by
        // three.
        if (!sameCost(route.fuelCost, fuel, model_.cutsToGrid() ? legs * eps : 0.0)) {
            report("", "fuel cost " + num(route.fuelCost) + " differs from its legs' " + num(fuel));
        }
        double cost = fuel;
        if (paid) {
            // The wage is paid for the whole time away, waiting and service included. At 0.01 per
            // second, a route from 0 to 3600 costs 36.
            const double wage = model_.driverCostPerSecond * (route.returnTime - route.departure);
            if (!sameCost(route.driverCost, wage, eps)) {
                report("", "driver cost " + num(route.driverCost) + " differs from " +
                               num(model_.driverCostPerSecond) +
                               " per second of duration = " + num(wage));
            }
            cost += wage;
        }
        // The stated cost is compared with recomputed fuel and wage, not with the stated parts, so
        // parts that merely add up do not pass.
        if (std::fabs(route.cost - cost) > routeCostTolerance(route.cost, legs, model_)) {
            report("", "cost " + num(route.cost) + " differs from its legs' fuel" +
                           std::string(paid ? " and the wage, " : ", ") + num(cost) + " (by " +
                           num(route.cost - cost) + ")");
        }
        return cost;
    }

  private:
    const CheckInput& input_;
    const CostModel& model_;
    int number_;
    std::vector<std::string>& violations_;
};

// Each customer exactly once, all nodes in 1..n. Returns false when some node
// is outside the instance, so that the routes cannot be followed.
bool checkCoverage(int n, const std::vector<std::vector<int>>& routes,
                   std::vector<std::string>& violations) {
    // Collects the places where each customer occurs. An ordered map is not needed for the order
    // of messages, as the loop over 1..n below sets that.
    std::map<int, std::vector<std::string>> seen;
    bool valid = true;
    for (std::size_t r = 0; r < routes.size(); ++r) {
        for (std::size_t k = 0; k < routes[r].size(); ++k) {
            const int node = routes[r][k];
            const std::string where =
                "route " + std::to_string(r + 1) + ", stop " + std::to_string(k + 1);
            if (node < 1 || node > n) {
                violations.push_back(where + ": node " + std::to_string(node) +
                                     " is not a customer (1.." + std::to_string(n) + ")");
                // A node out of range is left out of `seen`, as it belongs to no customer, and the
                // scan goes on so that every such node is reported.
                valid = false;
                continue;
            }
            seen[node].push_back(where);
        }
    }
    // Missing and repeated customers are violations but leave `valid` as it is: their routes can
    // still be followed, and their costs are still recomputed.
    for (int node = 1; node <= n; ++node) {
        const auto it = seen.find(node);
        if (it == seen.end()) {
            violations.push_back("customer " + std::to_string(node) + " is not visited");
        } else if (it->second.size() > 1) {
            std::string places;
            for (const std::string& p : it->second)
                places += (places.empty() ? "" : "; ") + p;
            violations.push_back("customer " + std::to_string(node) + " is visited " +
                                 std::to_string(it->second.size()) + " times (" + places + ")");
        }
    }
    return valid;
}

// The units and, on the road, the fuel factors: as the program states them.
void checkUnitsAndFactors(const CostModel& model, const SolutionReport& solution,
                          const StatedFigures& stated, std::vector<std::string>& violations) {
    const auto expected = solutionUnits(model.fleet);
    for (const auto& [quantity, unit] : expected) {
        // When a quantity is stated more than once, the last unit found counts. One that is not
        // stated leaves `found` empty, which compares as different from every unit.
        std::optional<std::string> found;
        for (const auto& [q, u] : stated.units) {
            if (q == quantity)
                found = u;
        }
        if (found != unit) {
            violations.push_back("units: " + quantity + " in " +
                                 (found ? "\"" + *found + "\"" : "no unit") + ", not in \"" + unit +
                                 "\"");
        }
    }
    // The other direction: the loop above finds quantities that are missing or have the wrong
    // unit, this one finds quantities the solution should not have.
    for (const auto& [quantity, unit] : stated.units) {
        bool known = false;
        for (const auto& e : expected)
            known = known || e.first == quantity;
        if (!known)
            violations.push_back("units: \"" + quantity + "\" is no quantity of this solution");
    }
    // Without litres there is nothing to convert, so the factors have to be absent, and the
    // comparisons below do not apply.
    if (!model.fuelInLitres()) {
        if (stated.fuel)
            violations.push_back("fuel: factors for a maritime solution, whose fuel has no unit");
        return;
    }
    if (!stated.fuel) {
        violations.push_back("fuel: the conversion factors are missing");
        return;
    }
    if (!sameCost(solution.fuelPricePerLitre, model.roadFuel.price, 0.0)) {
        violations.push_back("fuel: price per litre " + num(solution.fuelPricePerLitre) +
                             " differs from the cost model's " + num(model.roadFuel.price));
    }
    if (!sameCost(stated.co2KgPerLitre, kCo2KgPerLitre, 0.0)) {
        violations.push_back("fuel: CO2 per litre " + num(stated.co2KgPerLitre) +
                             " kg differs from " + num(kCo2KgPerLitre) + " kg");
    }
    if (stated.co2Basis != kCo2Basis)
        violations.push_back("fuel: the CO2 basis is not \"" + std::string(kCo2Basis) + "\"");
}

// SCIP's gap between a solution's cost and a dual bound, in percent: none
// when the bound is 0 or of the other sign, 0 when both agree within SCIP's
// epsilon.
std::optional<double> gapPercentOf(double objective, double bound) {
    constexpr double kScipEpsilon = 1e-9;
    // Equality is tested first, so that an objective and a bound that are both 0 give a gap of 0
    // rather than none.
    if (std::fabs(objective - bound) <= kScipEpsilon)
        return 0.0;
    if (std::fabs(objective) <= kScipEpsilon || std::fabs(bound) <= kScipEpsilon ||
        objective * bound < 0.0) {
        return std::nullopt;
    }
    // The smaller magnitude is the base: objective 110 and bound 100 give 100 * 10 / 100 = 10
    // percent. Swapped, they give 10 as well. The tests above keep it from being 0.
    const double low = std::min(std::fabs(objective), std::fabs(bound));
    return 100.0 * std::fabs(objective - bound) / low;
}

std::string orNull(const std::optional<double>& value) { return value ? num(*value) : "null"; }

// The run's own figures of a file that holds routes: its status, counts, and
// the dual bound and gap against the objective.
void checkHeader(const SolutionReport& s, std::vector<std::string>& violations) {
    if (s.status.empty())
        violations.push_back("the status is missing");
    if (s.status == "infeasible")
        violations.push_back("status \"infeasible\", but the file holds routes");
    // The figures are brought to double so that one loop can test them all; the negated comparison
    // there also catches a NaN in the two times.
    const struct {
        const char* name;
        double value;
    } counts[] = {{"time limit", s.timeLimitSeconds},
                  {"elapsed time", s.elapsedMs},
                  {"nodes", static_cast<double>(s.nodes)},
                  {"columns", static_cast<double>(s.columns)},
                  {"priced columns", static_cast<double>(s.pricedColumns)}};
    for (const auto& count : counts) {
        if (!(count.value >= 0.0))
            violations.push_back(std::string(count.name) + " " + num(count.value) + " is negative");
    }
    if (s.columns < static_cast<int64_t>(s.routes.size())) {
        violations.push_back("columns " + std::to_string(s.columns) + ", fewer than the " +
                             std::to_string(s.routes.size()) + " routes, which are columns");
    }
    if (s.pricedColumns > s.columns) {
        violations.push_back("priced columns " + std::to_string(s.pricedColumns) +
                             " exceed the columns " + std::to_string(s.columns));
    }
    // The rest compares with the objective. Its absence is reported by checkSolution, so nothing
    // is added here.
    if (!s.objective)
        return;
    const double objective = *s.objective;
    // Costs are minimised, so a bound may not exceed the objective by more than one part in a
    // million: with an objective of 1000, 1000.0005 passes and 1000.01 does not.
    if (s.dualBound && *s.dualBound > objective + 1e-6 * std::fabs(objective)) {
        violations.push_back("dual bound " + num(*s.dualBound) + " lies above the objective " +
                             num(objective) + ", which it bounds from below");
    }
    // A file that claims optimality without a dual bound is reported too, with "null" in place of
    // the bound.
    if (s.status == "optimal" && !(s.dualBound && sameCost(*s.dualBound, objective, 0.0))) {
        violations.push_back("status \"optimal\", but the dual bound " + orNull(s.dualBound) +
                             " differs from the objective " + num(objective));
    }
    const std::optional<double> gap =
        s.dualBound ? gapPercentOf(objective, *s.dualBound) : std::nullopt;
    // Presence is compared first: the file must state a gap exactly when one can be computed.
    // After that s.gapPercent is known to hold a value whenever gap does. The tolerance grows with
    // the gap, from 0.000001 at 0 to 0.000011 at 10 percent.
    if (gap.has_value() != s.gapPercent.has_value() ||
        (gap && std::fabs(*s.gapPercent - *gap) > 1e-6 * (1.0 + *gap))) {
        violations.push_back(
            "gap " + (s.gapPercent ? num(*s.gapPercent) + " %" : "null") +
            " differs from the one of the objective and the dual bound: " +
            (gap ? num(*gap) + " %" : "none (a bound unknown, 0 or of the other sign)"));
    }
}

}  // namespace

// Checks a single route without the coverage test, so the caller must make sure that its nodes lie
// in 1..n. recomputedObjective holds the cost of this one route; `number` appears in the messages
// alone.
CheckReport checkRoute(const CheckInput& input, const RouteReport& route, int number) {
    CheckReport out;
    RouteCheck check(input, number, out.violations);
    out.recomputedObjective = check.run(route);
    return out;
}

// On the grid each leg gets three epsilons and the route one more: 3 legs allow 10 epsilons. Off
// the grid, the relative part alone remains.
double routeCostTolerance(double cost, int legs, const CostModel& model) {
    const double grid = model.cutsToGrid() ? (3.0 * legs + 1.0) * model.epsilon : 0.0;
    return 1e-6 * std::fabs(cost) + grid;
}

CheckReport checkSolution(const CheckInput& input, const SolutionReport& solution) {
    CheckReport out;
    auto& violations = out.violations;
    const int n = input.customers;
    const bool road = input.model.fleet == Fleet::Road;
    const std::string expected = road ? "roadfleet" : "seafleet";
    if (solution.program != expected) {
        violations.push_back("the file comes from " + solution.program + ", the instance is a " +
                             (road ? "road" : "maritime") + " instance (" + expected + ")");
    }
    // A different number of customers does not end the check; the coverage below is judged by the
    // instance's n.
    if (solution.customers != n) {
        violations.push_back("the file is for " + std::to_string(solution.customers) +
                             " customers, the check for " + std::to_string(n));
    }
    if (solution.routes.empty()) {
        // Nothing to follow: listing every customer as unvisited would say no more.
        violations.push_back("the file holds no routes (status: " + solution.status + ")");
        return out;
    }
    const int routes = static_cast<int>(solution.routes.size());
    // Under AtMost unused vehicles are fine: 3 routes with 5 vehicles pass. Under the other rules
    // the same file has a violation, since the counts must be equal.
    if (solution.fleetRule == FleetRule::AtMost && routes > solution.vehicles) {
        violations.push_back(std::to_string(routes) + " routes, but the run had at most " +
                             std::to_string(solution.vehicles) + " vehicles");
    } else if (solution.fleetRule != FleetRule::AtMost && routes != solution.vehicles) {
        violations.push_back(std::to_string(routes) + " routes, but the run had " +
                             std::to_string(solution.vehicles) + " vehicles");
    }
    checkHeader(solution, violations);

    // Reduces the routes to their node numbers, the form a VRPLIB solution already has, so that
    // both kinds of file share checkCoverage.
    std::vector<std::vector<int>> nodes;
    for (const RouteReport& route : solution.routes) {
        nodes.emplace_back();
        for (const StopReport& s : route.customers)
            nodes.back().push_back(s.node);
    }
    // Leaving here keeps recomputedObjective empty, which tells the caller that no cost was
    // computed.
    if (!checkCoverage(n, nodes, violations))
        return out;

    double total = 0.0;
    double reported = 0.0;
    double allowance = 0.0;
    for (std::size_t r = 0; r < solution.routes.size(); ++r) {
        const RouteReport& route = solution.routes[r];
        RouteCheck check(input, static_cast<int>(r + 1), violations);
        total += check.run(route);
        reported += route.cost;
        // A cost of 0 leaves just the grid part, because sameCost adds the relative part for the
        // total itself. The extra leg is the way home: 2 stops make 3 legs.
        allowance +=
            routeCostTolerance(0.0, static_cast<int>(route.customers.size()) + 1, input.model);
    }
    // Set even when routes had violations. A route that could not be followed to its end has
    // contributed part of its cost or 0, so the total may then be too small.
    out.recomputedObjective = total;
    if (!solution.objective) {
        violations.push_back("the objective is missing although the file holds routes");
    } else {
        const double objective = *solution.objective;
        // The routes' stated costs must add up to the stated objective without the grid allowance,
        // as no recomputed value is involved; the recomputed total below gets the allowance.
        if (!sameCost(reported, objective, 0.0)) {
            violations.push_back("the route costs add up to " + num(reported) +
                                 ", not to the objective " + num(objective));
        }
        if (!sameCost(total, objective, allowance)) {
            violations.push_back("the recomputed costs add up to " + num(total) +
                                 ", the objective is " + num(objective));
        }
    }
    return out;
}

CheckReport checkSolutionFile(const CheckInput& input, const SolutionReport& solution,
                              const StatedFigures& stated) {
    CheckReport out = checkSolution(input, solution);
    auto& violations = out.violations;
    // The durations are read with the index bounded by `vehicles`, so both lists of stated figures
    // must have the same length.
    for (std::size_t r = 0; r < solution.routes.size() && r < stated.vehicles.size(); ++r) {
        const std::string name = "route " + std::to_string(r + 1);
        if (stated.vehicles[r] != static_cast<int>(r + 1)) {
            violations.push_back(name + ": vehicle " + std::to_string(stated.vehicles[r]) +
                                 "; the file numbers its routes 1, 2, ... in order");
        }
        const RouteReport& route = solution.routes[r];
        const double duration = route.returnTime - route.departure;
        // Duration is return less departure as the file states them, with the tolerance taken at
        // the return time, the larger of the two in an ordinary route.
        if (std::fabs(stated.durations[r] - duration) >
            timeTolerance(route.returnTime, input.model)) {
            violations.push_back(name + ": duration " + num(stated.durations[r]) +
                                 " differs from the return at " + num(route.returnTime) +
                                 " less the departure at " + num(route.departure) + " = " +
                                 num(duration));
        }
    }
    // Runs even when checkSolution ended early, for units and factors do not depend on the routes.
    checkUnitsAndFactors(input.model, solution, stated, violations);
    return out;
}

CheckReport checkVrplib(const CheckInput& input, const VrplibSolution& solution,
                        std::optional<int> vehicles) {
    CheckReport out;
    auto& violations = out.violations;
    const CostModel& model = input.model;
    const auto& customers = input.data.customers;
    if (solution.routes.empty()) {
        violations.push_back("the file holds no routes");
        return out;
    }
    // The count must match exactly: 3 routes with 5 vehicles asked for are a violation, as this
    // format carries no rule that would permit fewer.
    if (vehicles && static_cast<int>(solution.routes.size()) != *vehicles) {
        violations.push_back(std::to_string(solution.routes.size()) + " routes, but " +
                             std::to_string(*vehicles) + " vehicles were asked for");
    }
    if (!checkCoverage(input.customers, solution.routes, violations))
        return out;
    for (std::size_t r = 0; r < solution.routes.size(); ++r) {
        const std::vector<int>& route = solution.routes[r];
        const std::string name = "route " + std::to_string(r + 1);
        if (route.empty())
            violations.push_back(name + ": visits no customer");
        int32_t load = 0;
        double t = 0.0;
        int previous = 0;
        for (std::size_t k = 0; k < route.size(); ++k) {
            const int node = route[k];
            const Customer& c = customers[node - 1];
            load += c.demand;
            // Top speed and the shortest waits give the earliest possible times. A stop that is
            // late even so is late at every permitted speed; one that is in time shows that its
            // window can be met, not what the run did.
            t += static_cast<double>(distanceBetween(customers, previous, node)) / model.upperSpeed;
            // A vehicle that comes early waits for the window. With distance 100 and speed 20 it
            // arrives at 5; a window from 8 starts service at 8, and 10 of service let it leave at
            // 18.
            t = std::max(t, c.readyTime);
            if (t > c.dueTime + timeTolerance(c.dueTime, model)) {
                violations.push_back(name + ", stop " + std::to_string(k + 1) + " (customer " +
                                     std::to_string(node) + "): at the top speed service starts " +
                                     num(t) + " at the earliest, after the window closes at " +
                                     num(c.dueTime));
            }
            // After a late stop the clock runs on from the late time, so later stops on the route
            // may be reported because of the same delay.
            t += c.serviceTime;
            previous = node;
        }
        if (previous != 0)
            t += static_cast<double>(distanceBetween(customers, previous, 0)) / model.upperSpeed;
        // t now includes the way home, or is still 0 for a route without stops.
        if (model.depotCloses() &&
            t > model.closingTime + timeTolerance(model.closingTime, model)) {
            violations.push_back(name + ": at the top speed it is back at the depot at " + num(t) +
                                 " at the earliest, after the depot closes at " +
                                 num(model.closingTime));
        }
        if (static_cast<double>(load) - model.epsilon > input.data.vehicleCapacity) {
            violations.push_back(name + ": carries " + std::to_string(load) +
                                 ", more than the capacity " +
                                 std::to_string(input.data.vehicleCapacity));
        }
    }
    // recomputedObjective stays empty on this path, as fuel depends on the speeds; the note tells
    // the user that no violations does not mean the costs agree.
    out.notes.push_back(
        "costs not checked: a VRPLIB solution holds no speeds or times to price the routes by");
    if (!vehicles)
        out.notes.push_back("fleet size not checked: give --vehicles V to check it");
    return out;
}

bool looksMaritime(const std::string& instanceText) {
    // A bracket within the probe length decides. The cut lets a whole text and its front, which is
    // all runChecker reads, give the same answer; a shorter text is searched to its end.
    return instanceText.substr(0, kMaritimeProbeBytes).find('[') != std::string::npos;
}

}  // namespace fleet
