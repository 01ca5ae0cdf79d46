/*
 * Writes solutions as JSON or VRPLIB text and reads both back. solutionJson builds an ordered
 * document from a SolutionReport, with stopsOf and legsOf for the routes; parseSolutionJson goes
 * the other way through parseRoute, so a member renamed on one side must be renamed on the other.
 * Stated figures that the report has no field for, such as vehicle numbers and units, go to a
 * StatedFigures if the caller passes one. Both parsers answer a malformed file with an error text
 * and an empty optional. writeTextFile puts finished text on disk.
 */
#include "solution/SolutionFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <iostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace fleet {
namespace {

using json = nlohmann::ordered_json;

// Null keeps the member in the file and sets an unknown value apart from zero; optionalOf turns it
// back into nullopt.
json optionalNumber(const std::optional<double>& value) {
    return value ? json(*value) : json(nullptr);
}

// The depot stands at both ends, with only its departure in front and only its arrival at the
// back. A route with k customers therefore has k + 2 stops, which parseRoute relies on.
json stopsOf(const RouteReport& route) {
    json stops = json::array();
    stops.push_back({{"node", 0}, {"departure", route.departure}});
    for (const StopReport& s : route.customers) {
        json stop = {{"node", s.node}};
        // std::stoll throws on text that does not start with a number or does not fit, so
        // idIsNumber may be set only for ids it can convert. An id 42 is then written as a number,
        // an id A42 as text.
        if (s.identity) {
            // The planner's own names for the node.
            stop["id"] =
                s.identity->idIsNumber ? json(std::stoll(s.identity->id)) : json(s.identity->id);
            if (!s.identity->name.empty())
                stop["name"] = s.identity->name;
        }
        stop["arrival"] = s.arrival;
        stop["start"] = s.start;
        stop["departure"] = s.departure;
        stop["waiting"] = s.waiting;
        stop["ready"] = s.ready;
        stop["due"] = s.due;
        stop["demand"] = s.demand;
        stop["service_time"] = s.serviceTime;
        stops.push_back(std::move(stop));
    }
    stops.push_back({{"node", 0}, {"arrival", route.returnTime}});
    return stops;
}

json legsOf(const RouteReport& route, Fleet fleet) {
    json legs = json::array();
    for (const LegReport& l : route.legs) {
        json leg = {{"from", l.from},
                    {"to", l.to},
                    {"distance", l.distance},
                    {"speed", l.speed},
                    {"travel_time", l.travelTime},
                    {"load", l.load},
                    {"fuel_cost", l.fuelCost}};
        // Sea files leave these two out; parseRoute reads them with numberOr, which then gives 0.
        if (fleet == Fleet::Road) {
            leg["fuel_l"] = l.fuelLitres;
            leg["co2_kg"] = l.co2Kg;
        }
        legs.push_back(std::move(leg));
    }
    return legs;
}

json unitsOf(Fleet fleet) {
    json units = json::object();
    for (const auto& [quantity, unit] : solutionUnits(fleet))
        units[quantity] = unit;
    return units;
}

// Required members are read with at(), which throws with the member's name.
double numberOr(const json& object, const char* key, double fallback) {
    // Missing and null both give the fallback, but a value of another type, such as a text, still
    // throws.
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? fallback : it->get<double>();
}

// Unlike numberOr it keeps "not stated" apart from a stated 0.
std::optional<double> optionalOf(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<double>();
}

// Takes the figures as the file states them: nothing here tests whether sums, times and legs fit
// together. Any missing required member or wrong type throws, and parseSolutionJson puts the
// route's number in front of the message.
RouteReport parseRoute(const json& r, Fleet fleet) {
    RouteReport route;
    route.column = r.value("column", std::string());
    route.cost = r.at("cost").get<double>();
    route.fuelCost = r.at("fuel_cost").get<double>();
    if (fleet == Fleet::Road)
        route.driverCost = r.at("driver_cost").get<double>();
    route.distance = r.at("distance").get<int64_t>();
    route.load = r.at("load").get<int32_t>();
    route.costSource = r.value("cost_schedule", std::string());
    const json& stops = r.at("stops");
    // The size is tested before front() and back(), which must not be called on an empty array.
    // Two stops are enough: that is a route without customers.
    if (!stops.is_array() || stops.size() < 2)
        throw std::runtime_error("a route needs the depot as its first and last stop");
    const json& first = stops.front();
    const json& last = stops.back();
    if (first.at("node").get<int>() != 0 || last.at("node").get<int>() != 0)
        throw std::runtime_error("a route must start and end at the depot (node 0)");
    route.departure = first.at("departure").get<double>();
    route.returnTime = last.at("arrival").get<double>();
    // Skips the depot at both ends: with four stops k takes the values 1 and 2.
    for (std::size_t k = 1; k + 1 < stops.size(); ++k) {
        const json& s = stops[k];
        StopReport stop;
        stop.node = s.at("node").get<int>();
        stop.arrival = s.at("arrival").get<double>();
        stop.start = s.at("start").get<double>();
        stop.departure = s.at("departure").get<double>();
        stop.waiting = s.at("waiting").get<double>();
        stop.ready = s.at("ready").get<double>();
        stop.due = s.at("due").get<double>();
        stop.demand = s.at("demand").get<int32_t>();
        stop.serviceTime = s.at("service_time").get<int32_t>();
        if (const auto id = s.find("id"); id != s.end()) {
            CustomerIdentity identity;
            // The id is held as text either way, and the flag remembers its JSON type. A number 42
            // becomes "42" with the flag set, and stopsOf writes it as a number again.
            identity.idIsNumber = id->is_number();
            identity.id =
                identity.idIsNumber ? std::to_string(id->get<int64_t>()) : id->get<std::string>();
            identity.name = s.value("name", std::string());
            stop.identity = identity;
        }
        route.customers.push_back(stop);
    }
    for (const json& l : r.at("legs")) {
        LegReport leg;
        leg.from = l.at("from").get<int>();
        leg.to = l.at("to").get<int>();
        leg.distance = l.at("distance").get<int32_t>();
        leg.speed = l.at("speed").get<double>();
        leg.travelTime = l.at("travel_time").get<double>();
        // value() covers only a missing member and throws on null, whereas numberOr below accepts
        // both.
        leg.load = l.value("load", 0);
        leg.fuelCost = l.at("fuel_cost").get<double>();
        leg.fuelLitres = numberOr(l, "fuel_l", 0.0);
        leg.co2Kg = numberOr(l, "co2_kg", 0.0);
        route.legs.push_back(leg);
    }
    return route;
}

// These words are the ones fleetRuleNamed accepts, so a new rule needs an entry in both functions;
// without one it would be written as "exact" here.
const char* fleetRuleName(FleetRule rule) {
    return rule == FleetRule::AtMost     ? "at-most"
           : rule == FleetRule::Smallest ? "smallest"
                                         : "exact";
}

// An unknown word throws instead of passing for "exact". For a file without the member,
// parseSolutionJson hands in "exact" itself.
FleetRule fleetRuleNamed(const std::string& name) {
    if (name == "at-most")
        return FleetRule::AtMost;
    if (name == "smallest")
        return FleetRule::Smallest;
    if (name != "exact")
        throw std::runtime_error("fleet must be \"exact\", \"at-most\" or \"smallest\"");
    return FleetRule::Exact;
}

// stated.fuel records that the member exists at all, since a missing factor inside it reads as 0
// and could not show this. Units are appended in file order; a unit that is not a text throws.
void parseStatedFigures(const json& document, StatedFigures& stated) {
    if (const auto units = document.find("units"); units != document.end()) {
        for (const auto& [quantity, unit] : units->items())
            stated.units.emplace_back(quantity, unit.get<std::string>());
    }
    if (const auto fuel = document.find("fuel"); fuel != document.end()) {
        stated.fuel = true;
        stated.co2KgPerLitre = numberOr(*fuel, "co2_kg_per_litre", 0.0);
        stated.co2Basis = fuel->value("co2_basis", std::string());
    }
}

}  // namespace

// The order of the pairs is the order in the file, because unitsOf adds them one by one to an
// ordered object. Fuel and CO2 have units only on the road, where legsOf writes those figures.
std::vector<std::pair<std::string, std::string>> solutionUnits(Fleet fleet) {
    if (fleet == Fleet::Road) {
        return {{"distance", "m"}, {"time", "s"}, {"speed", "m/s"},
                {"load", "kg"},    {"fuel", "l"}, {"co2", "kg"}};
    }
    return {{"distance", "instance distance unit"},
            {"time", "instance time unit"},
            {"speed", "instance distance unit per time unit"},
            {"load", "instance unit"}};
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 gives "0.1". That takes at most 24 characters, as in -1.7976931348623157e+308, and the
// buffer holds 64. No terminating zero is written, hence the length taken from result.ptr.
std::string exactNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string solutionJson(const SolutionReport& report) {
    json routes = json::array();
    int vehicle = 0;
    for (const RouteReport& route : report.routes) {
        // Vehicles are numbered from 1 in the order of the routes. The numbers exist only in the
        // file, not in RouteReport.
        json r = {{"vehicle", ++vehicle},
                  {"column", route.column},
                  {"cost", route.cost},
                  {"fuel_cost", route.fuelCost}};
        // parseRoute requires this member for a road file and does not look for it in a sea file,
        // so both conditions have to change together.
        if (report.fleet == Fleet::Road)
            r["driver_cost"] = route.driverCost;
        r["distance"] = route.distance;
        r["duration"] = route.duration();
        r["return_time"] = route.returnTime;
        r["load"] = route.load;
        r["cost_schedule"] = route.costSource;
        r["stops"] = stopsOf(route);
        r["legs"] = legsOf(route, report.fleet);
        routes.push_back(std::move(r));
    }
    // nlohmann makes an object of a braced list only if every element is a pair that starts with a
    // string. One entry of another shape would turn the whole document into an array.
    json document = {
        {"program", report.program},
        {"instance", report.instance},
        {"customers", report.customers},
        {"vehicles", report.vehicles},
        {"fleet", fleetRuleName(report.fleetRule)},
        {"time_limit_s", report.timeLimitSeconds},
        {"status", report.status},
        {"objective", optionalNumber(report.objective)},
        {"dual_bound", optionalNumber(report.dualBound)},
        {"gap_pct", optionalNumber(report.gapPercent)},
        {"elapsed_ms", report.elapsedMs},
        {"nodes", report.nodes},
        {"columns", report.columns},
        {"priced_columns", report.pricedColumns},
        {"units", unitsOf(report.fleet)},
        {"depot", {{"ready", report.depotReady}, {"due", optionalNumber(report.depotDue)}}}};
    if (report.fleet == Fleet::Road) {
        document["fuel"] = {{"price_per_litre", report.fuelPricePerLitre},
                            {"co2_kg_per_litre", kCo2KgPerLitre},
                            {"co2_basis", kCo2Basis}};
    }
    document["routes"] = std::move(routes);
    // The members keep the order in which they were added above.
    // Text from outside (the instance path) may hold bytes that are not UTF-8.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Syntax errors, missing members, wrong types and the errors thrown by the helpers all end in the
// outer catch, which sets error; on success error is left untouched. Figures are appended to
// stated while the routes are read, so it should be empty at the call and may be partly filled
// after a failure.
std::optional<SolutionReport> parseSolutionJson(const std::string& text, std::string& error,
                                                StatedFigures* stated) {
    try {
        const json document = json::parse(text);
        SolutionReport report;
        report.program = document.at("program").get<std::string>();
        // Every program name but "seafleet" counts as road. The fleet must be known before the
        // routes are read, because it decides whether parseRoute demands a driver cost.
        report.fleet = report.program == "seafleet" ? Fleet::Sea : Fleet::Road;
        report.instance = document.value("instance", std::string());
        report.customers = document.at("customers").get<int>();
        report.vehicles = document.at("vehicles").get<int>();
        report.fleetRule = fleetRuleNamed(document.value("fleet", std::string("exact")));
        report.timeLimitSeconds = numberOr(document, "time_limit_s", 0.0);
        report.status = document.value("status", std::string());
        report.objective = optionalOf(document, "objective");
        report.dualBound = optionalOf(document, "dual_bound");
        report.gapPercent = optionalOf(document, "gap_pct");
        report.elapsedMs = numberOr(document, "elapsed_ms", 0.0);
        report.nodes = document.value("nodes", int64_t{0});
        report.columns = document.value("columns", int64_t{0});
        report.pricedColumns = document.value("priced_columns", int64_t{0});
        if (const auto depot = document.find("depot"); depot != document.end()) {
            report.depotReady = numberOr(*depot, "ready", 0.0);
            report.depotDue = optionalOf(*depot, "due");
        }
        if (document.contains("fuel"))
            report.fuelPricePerLitre = numberOr(document.at("fuel"), "price_per_litre", 0.0);
        int number = 0;
        for (const json& r : document.at("routes")) {
            ++number;
            // The inner try exists to name the route: a failure in the second one is passed on as
            // "route 2: " and the cause.
            try {
                report.routes.push_back(parseRoute(r, report.fleet));
                // Both lists grow right after the route itself, so entry i of vehicles and
                // durations belongs to route i of the report.
                if (stated != nullptr) {
                    stated->vehicles.push_back(r.at("vehicle").get<int>());
                    stated->durations.push_back(r.at("duration").get<double>());
                }
            } catch (const std::exception& e) {
                throw std::runtime_error("route " + std::to_string(number) + ": " + e.what());
            }
        }
        if (stated != nullptr)
            parseStatedFigures(document, *stated);
        return report;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// A report without routes gives an empty text, without even a Cost line. Customers are written by
// node number, so the depot's 0 does not appear.
std::string solutionVrplib(const SolutionReport& report) {
    if (report.routes.empty())
        return "";
    std::ostringstream out;
    int number = 0;
    for (const RouteReport& route : report.routes) {
        out << "Route #" << ++number << ":";
        for (const StopReport& stop : route.customers)
            out << " " << stop.node;
        out << "\n";
    }
    // The sum of the route costs is used only if the report has no objective.
    double total = 0.0;
    for (const RouteReport& route : report.routes)
        total += route.cost;
    out << "Cost " << exactNumber(report.objective.value_or(total)) << "\n";
    return out.str();
}

// Route and Cost lines may come in any order, and blank lines are skipped. Routes are stored in
// the order of their lines, since the number in the label is not read. If Cost occurs twice, the
// later value stays.
std::optional<VrplibSolution> parseSolutionVrplib(const std::string& text, std::string& error) {
    VrplibSolution solution;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word))
            continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (word == "Route" || word == "route") {
            std::string label;
            fields >> label;
            // The test for an empty label must come first, as label[0] and back() need a
            // character. The colon has to be joined to the number: "Route #1: 3 5" passes, while
            // "Route # 1: 3 5" gives the label "#" and is refused.
            if (label.empty() || label[0] != '#' || label.back() != ':') {
                error = where + "expected \"Route #<k>: <customers>\"";
                return std::nullopt;
            }
            std::vector<int> route;
            std::string node;
            while (fields >> node) {
                int value = 0;
                // The whole word must be used up: for "12x" parsing stops at the x, so ptr is not
                // the end and the line is refused. A number too large for int shows in ec. Whether
                // the number is a node of the instance is left to the caller.
                const auto parsed = std::from_chars(node.data(), node.data() + node.size(), value);
                if (parsed.ec != std::errc() || parsed.ptr != node.data() + node.size()) {
                    error = where + "\"" + node + "\" is not a customer number";
                    return std::nullopt;
                }
                route.push_back(value);
            }
            solution.routes.push_back(std::move(route));
        } else if (word == "Cost" || word == "cost") {
            double value = 0.0;
            if (!(fields >> value)) {
                error = where + "\"Cost\" needs a number";
                return std::nullopt;
            }
            solution.cost = value;
        } else {
            error = where + "expected \"Route #<k>: ...\" or \"Cost <value>\"";
            return std::nullopt;
        }
    }
    return solution;
}

// Sends the text through JSON and back, so the result equals what a reader gets for the same
// string from a file made by solutionJson. Valid UTF-8 comes back unchanged. With the default
// error handler, dump would throw on a bad byte.
std::string withValidUtf8(const std::string& text) {
    // The JSON writer replaces every byte that is not UTF-8 with U+FFFD.
    const std::string quoted = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    return json::parse(quoted).get<std::string>();
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Every step checked: a full disk shows at the write, a file system that
    // writes late (NFS) at the close.
    int error = 0;
    // O_TRUNC empties an existing file at once, so after a failure the path may hold only part of
    // the text. O_CLOEXEC keeps the descriptor from programs started by exec, and the umask
    // narrows the mode 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
    } else {
        std::size_t done = 0;
        // write may take fewer bytes than asked: if the first call takes 4096 of 10000, the next
        // starts at offset 4096 and asks for 5904. A call interrupted by a signal (EINTR) leaves
        // error at 0 and is repeated.
        while (error == 0 && done < text.size()) {
            const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
            if (written >= 0)
                done += static_cast<std::size_t>(written);
            else if (errno != EINTR)
                error = errno;
        }
        // close stands first in the condition so that it also runs after a failed write; swapping
        // the operands would leak the descriptor then. The first error is kept, since it names the
        // cause.
        if (::close(fd) != 0 && error == 0)
            error = errno;
    }
    if (error != 0) {
        std::cerr << "Cannot write " << path << ": " << std::generic_category().message(error)
                  << std::endl;
        return false;
    }
    return true;
}

}  // namespace fleet
