/*
 * Reads JSON instances and vehicle files into the program's data, writes an instance back as JSON,
 * and computes great-circle distances. Parsed values are wrapped in `Field` objects that know
 * their path in the file, and each is checked as it is taken out. The first fault is thrown as a
 * `FieldError`, which the outer read functions turn into one message and a false result. An
 * instance is filled in steps, so after a false result its data may be partly changed.
 */
#include "instance/JsonInstance.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "instance/ReaderSupport.h"

namespace fleet {
namespace {

using json = nlohmann::ordered_json;

// A field that is missing, of the wrong type or out of its range.
struct FieldError {
    // Path of the value at fault, such as "customers[2].due"; empty for the document itself, which
    // messages call "(top level)".
    std::string field;
    std::string what;
};

// `std::to_chars` writes the fewest digits that read back as the same double, so a message shows
// 0.1 as the file has it. The longest such text has 24 characters and fits the buffer.
std::string shortest(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

const char* typeName(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "true or false";
        // The library keeps signed, unsigned and floating-point numbers as separate types; they
        // all end here.
        default:
            return "a number";
    }
}

// A value of the file with the name that messages give it ("customers[2].due").
class Field {
  public:
    Field(const json& value, std::string name) : value_(value), name_(std::move(name)) {}

    const json& value() const { return value_; }
    const std::string& name() const { return name_; }

    [[noreturn]] void fail(const std::string& what) const { throw FieldError{name_, what}; }

    // False for a value that is no object, so it can be asked before the type is checked.
    bool has(const char* member) const { return value_.is_object() && value_.contains(member); }
    // On a value that is no object the library's `find` gives the end iterator, so the member is
    // reported as missing. Callers that want the wrong type named call `mustBeObject` or `object`
    // first.
    Field member(const char* member) const {
        const auto it = value_.find(member);
        if (it == value_.end())
            throw FieldError{child(member), "missing"};
        return Field(*it, child(member));
    }
    // A member that is present but null counts as given; the type check of the reading call then
    // refuses it, so null is no way to leave a value out.
    std::optional<Field> optionalMember(const char* member) const {
        if (!has(member))
            return std::nullopt;
        return this->member(member);
    }
    // `k` must be below the list's size, as the library does not check the index on a constant
    // value.
    Field element(std::size_t k) const {
        return Field(value_[k], name_ + "[" + std::to_string(k) + "]");
    }

    void mustBeObject() const { expect(value_.is_object(), "an object"); }
    // An object whose members are all among `known`.
    void object(const std::vector<std::string>& known) const {
        mustBeObject();
        // Refusing unknown names catches a misspelt optional member, which would otherwise be
        // ignored while its default value was used.
        for (const auto& [key, ignored] : value_.items()) {
            bool found = false;
            for (const std::string& name : known)
                found = found || key == name;
            if (!found)
                throw FieldError{child(key.c_str()), "unknown field"};
        }
    }
    const json& list() const {
        expect(value_.is_array(), "a list");
        return value_;
    }
    std::string text() const {
        expect(value_.is_string(), "a string");
        return value_.get<std::string>();
    }
    double number() const {
        expect(value_.is_number(), "a number");
        const double x = value_.get<double>();
        if (!std::isfinite(x))
            fail("must be a finite number");
        return x;
    }
    // A whole number that fits 32 bits and is at least `least`.
    int32_t whole(int32_t least) const {
        // A double holds each 32-bit integer exactly, so nothing is lost on the way. The value
        // counts, not the spelling: 5, 5.0 and 5e0 all give 5, while 5.5 is refused.
        const double x = number();
        if (x != std::trunc(x))
            fail("a whole number expected, found " + shortest(x));
        // Must come before the cast, because converting a double outside the target's range is
        // undefined. The test is on the magnitude, so -2147483648 is refused too.
        if (std::fabs(x) > std::numeric_limits<int32_t>::max())
            fail(shortest(x) + " does not fit (at most 2147483647)");
        const auto v = static_cast<int32_t>(x);
        // The two messages fit the limits in use here: 0 for values that may be zero, 1 for those
        // that must be positive.
        if (v < least && least == 0)
            fail("must not be negative, found " + std::to_string(v));
        if (v < least)
            fail("must be positive, found " + std::to_string(v));
        return v;
    }

  private:
    // The document's own name is empty, so its members are called "depot", not ".depot".
    std::string child(const char* member) const {
        return name_.empty() ? member : name_ + "." + member;
    }
    void expect(bool ok, const char* expected) const {
        if (!ok)
            fail(std::string(expected) + " expected, found " + typeName(value_));
    }

    // A reference, not a copy: the parsed document must outlive each `Field` made from it.
    const json& value_;
    std::string name_;
};

json parseDocument(const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ...";
        // a number beyond a double's range is an out_of_range error (406).
        std::string what = e.what();
        // Drops the library's bracketed error tag, so the message starts at "parse error at line
        // ...".
        const std::size_t close = what.find("] ");
        if (close != std::string::npos)
            what = what.substr(close + 2);
        throw FieldError{"JSON", what};
    }
}

// The members of a vehicle object for its kind; the profile values with their rules.
VehicleProfile readVehicle(const Field& v, std::optional<VehicleKind> expected, bool inInstance) {
    // The kind is settled before anything else because it decides which further members are known.
    v.mustBeObject();
    const std::string kindName = v.member("kind").text();
    if (kindName != "truck" && kindName != "ship")
        v.member("kind").fail("\"truck\" or \"ship\" expected, found \"" + kindName + "\"");
    VehicleProfile profile;
    profile.kind = kindName == "truck" ? VehicleKind::Truck : VehicleKind::Ship;
    // Without an expected kind the file's own is taken, and the comparison below cannot fail.
    const VehicleKind kind = expected.value_or(profile.kind);
    if (profile.kind != kind) {
        v.member("kind").fail(std::string(kind == VehicleKind::Truck ? "roadfleet" : "seafleet") +
                              " plans for a " + vehicleKindName(kind) + ", found \"" + kindName +
                              "\"");
    }
    // The names come from the same field tables that the loops below read from, so a new table
    // entry is accepted and read without further change here. A member of the other kind that is
    // not in this list is reported as unknown.
    std::vector<std::string> known = {"kind", "name", "comment", "capacity"};
    if (kind == VehicleKind::Truck) {
        for (const auto& f : truckProfileFields())
            known.push_back(f.name);
        known.push_back("speed_min");
    } else {
        for (const auto& f : shipProfileFields())
            known.push_back(f.name);
        known.push_back("speed_max");
    }
    v.object(known);
    // An instance must state the capacity. A separate vehicle file may omit it, and `applyVehicle`
    // then takes the instance's; the same goes for a ship's `speed_max` below.
    if (inInstance || v.has("capacity"))
        profile.capacity = v.member("capacity").whole(1);
    if (kind == VehicleKind::Truck) {
        for (const auto& f : truckProfileFields()) {
            // `f.member` is a pointer to the profile member of that name. A value left out keeps
            // the default the profile was created with.
            if (auto value = v.optionalMember(f.name))
                profile.truck.*f.member = value->number();
        }
        if (auto value = v.optionalMember("speed_min"))
            profile.truck.lowerSpeed = value->number();
    } else {
        for (const auto& f : shipProfileFields()) {
            if (auto value = v.optionalMember(f.name))
                profile.ship.*f.member = value->number();
        }
        if (inInstance || v.has("speed_max"))
            profile.ship.upperSpeed = v.member("speed_max").whole(1);
    }
    // Runs after all members are in place, so that the rules see the file's values together with
    // the defaults for those left out.
    if (const auto problem = profileProblem(profile))
        throw FieldError{v.name() + "." + problem->field, problem->what};
    return profile;
}

struct Point {
    double latitude = 0.0;
    double longitude = 0.0;
};

// Both coordinates are required here, so a node that gives just one of them is reported with the
// other as missing.
Point readPoint(const Field& node) {
    Point p;
    p.latitude = node.member("latitude").number();
    if (p.latitude < -90.0 || p.latitude > 90.0)
        node.member("latitude")
            .fail("must lie in [-90, 90] degrees, found " + shortest(p.latitude));
    p.longitude = node.member("longitude").number();
    if (p.longitude < -180.0 || p.longitude > 180.0) {
        node.member("longitude")
            .fail("must lie in [-180, 180] degrees, found " + shortest(p.longitude));
    }
    return p;
}

// One node's window and service: index 0 is the depot.
void readCustomer(const Field& c, int node, NodeValues& values, CustomerIdentity& identity) {
    // The coordinates are accepted here but read in `readDistances`, which knows whether the file
    // uses them at all.
    c.object({"id", "name", "demand", "ready", "due", "service_time", "latitude", "longitude"});
    const Field id = c.member("id");
    if (id.value().is_string()) {
        identity.id = id.text();
        if (identity.id.empty())
            id.fail("must not be empty");
    } else if (id.value().is_number()) {
        // A numeric id is kept as decimal text, with a flag to write it as a number again. The ids
        // 7 and "7" therefore have the same text and count as duplicates in `readInstance`.
        identity.id = std::to_string(id.whole(0));
        identity.idIsNumber = true;
    } else {
        id.fail(std::string("a number or a string expected, found ") + typeName(id.value()));
    }
    if (auto name = c.optionalMember("name"))
        identity.name = name->text();
    values.demand[node] = c.member("demand").whole(0);
    values.readyTime[node] = c.member("ready").whole(0);
    values.dueTime[node] = c.member("due").whole(0);
    // Equal times are allowed: a window may be a single moment.
    if (values.dueTime[node] < values.readyTime[node]) {
        c.member("due").fail(std::to_string(values.dueTime[node]) + " is before ready " +
                             std::to_string(values.readyTime[node]));
    }
    values.serviceTime[node] = c.member("service_time").whole(0);
}

void readDepot(const Field& d, InstanceData& data) {
    d.object({"name", "ready", "due", "latitude", "longitude"});
    if (auto name = d.optionalMember("name"))
        data.depotName = name->text();
    if (auto ready = d.optionalMember("ready")) {
        const int32_t value = ready->whole(0);
        if (value != 0) {
            ready->fail("must be 0, found " + std::to_string(value) +
                        ": routes leave the depot at time 0, so times count from then");
        }
    }
    // Without this member `depotDueTime` is left as it was.
    if (auto due = d.optionalMember("due"))
        data.depotDueTime = due->whole(0);
    // A planner's depot window is its opening hours.
    data.depotDueBinds = true;
}

using Matrix = std::vector<std::vector<int32_t>>;

// `nodes` counts the depot and the customers the file describes, not just those asked for. The two
// directions between a pair are read separately and need not be equal.
Matrix readMatrix(const Field& m, std::size_t nodes) {
    const json& rows = m.list();
    if (rows.size() != nodes) {
        m.fail("holds " + counted(static_cast<int64_t>(rows.size()), "row", "rows") + ", " +
               std::to_string(nodes) + " expected (the depot and every customer): not square");
    }
    Matrix matrix(nodes);
    for (std::size_t i = 0; i < nodes; ++i) {
        const Field row = m.element(i);
        if (row.list().size() != nodes) {
            row.fail("holds " +
                     counted(static_cast<int64_t>(row.value().size()), "value", "values") + ", " +
                     std::to_string(nodes) + " expected: the matrix is not square");
        }
        matrix[i].reserve(nodes);
        for (std::size_t j = 0; j < nodes; ++j)
            matrix[i].push_back(row.element(j).whole(0));
    }
    return matrix;
}

Matrix matrixFromPoints(const std::vector<Point>& points, double detour) {
    Matrix matrix(points.size(), std::vector<int32_t>(points.size(), 0));
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (i == j)
                continue;
            const Point& a = points[i];
            const Point& b = points[j];
            // Rounds to whole metres after the detour factor is applied. Half the earth's
            // circumference is about 20,015,000 m, so even with the largest factor, 10, the result
            // stays near 200,000,000 and fits 32 bits.
            matrix[i][j] = static_cast<int32_t>(std::lround(
                detour * greatCircleMetres(a.latitude, a.longitude, b.latitude, b.longitude)));
        }
    }
    return matrix;
}

// Coordinates on the depot and every customer, or a matrix: exactly one of the two.
Matrix readDistances(const Field& top, const Field& depot, const Field& customers) {
    // One coordinate on a single node is enough to count as using coordinates. Together with a
    // matrix that is refused, and without one the other nodes must have theirs too.
    bool anyPoint = depot.has("latitude") || depot.has("longitude");
    for (std::size_t k = 0; k < customers.value().size(); ++k) {
        anyPoint = anyPoint || customers.element(k).has("latitude") ||
                   customers.element(k).has("longitude");
    }
    const std::size_t nodes = customers.value().size() + 1;
    if (top.has("distances")) {
        if (anyPoint) {
            top.member("distances")
                .fail("give a distance matrix or coordinates (latitude, longitude), not both");
        }
        if (top.has("detour_factor"))
            top.member("detour_factor").fail("applies to coordinates only, not to a matrix");
        return readMatrix(top.member("distances"), nodes);
    }
    if (!anyPoint) {
        throw FieldError{"distances",
                         "missing: give a distance matrix in metres or the "
                         "coordinates (latitude, longitude) of every node"};
    }
    double detour = 1.0;
    if (auto factor = top.optionalMember("detour_factor")) {
        detour = factor->number();
        // The range also bounds the distances that `matrixFromPoints` converts to 32 bits.
        if (detour < 1.0 || detour > 10.0)
            factor->fail("must lie in [1, 10], found " + shortest(detour));
    }
    // The depot goes in first, so that point k belongs to node k.
    std::vector<Point> points{readPoint(depot)};
    for (std::size_t k = 0; k < customers.value().size(); ++k)
        points.push_back(readPoint(customers.element(k)));
    return matrixFromPoints(points, detour);
}

// Checks the whole file before cutting it down to the customers asked for, so a fault in a later
// customer is reported even when that customer is not used. The vehicle and the depot are read
// first, and their faults are therefore named first.
void readInstance(const json& document, std::optional<int> customerCount,
                  std::optional<VehicleKind> kind, InstanceData& data) {
    const Field top(document, "");
    top.object({"name", "comment", "vehicle", "depot", "customers", "distances", "detour_factor"});
    const VehicleProfile vehicle = readVehicle(top.member("vehicle"), kind, true);
    const Field depot = top.member("depot");
    readDepot(depot, data);
    const Field customers = top.member("customers");
    const std::size_t fileCustomers = customers.list().size();
    const int n = customerCount.value_or(static_cast<int>(fileCustomers));
    // Sized for the file's customers, not for `n`, because the loop reads them all; entry 0 is the
    // depot's place.
    NodeValues values(static_cast<int>(fileCustomers) + 1);
    std::vector<CustomerIdentity> identities(fileCustomers);
    std::map<std::string, std::size_t> seen;
    for (std::size_t k = 0; k < fileCustomers; ++k) {
        const Field c = customers.element(k);
        readCustomer(c, static_cast<int>(k) + 1, values, identities[k]);
        // `emplace` does not replace an existing entry, so on a duplicate `at` still points to the
        // customer that used the id first, and the message can name it.
        const auto [at, fresh] = seen.emplace(identities[k].id, k);
        if (!fresh) {
            c.member("id").fail("\"" + identities[k].id + "\" is also the id of customers[" +
                                std::to_string(at->second) + "]");
        }
    }
    // From here on `n` is at most the file's count, so the resizes below shorten and never add
    // empty rows or identities.
    if (fileCustomers < static_cast<std::size_t>(n)) {
        customers.fail("the file describes " +
                       counted(static_cast<int64_t>(fileCustomers), "customer", "customers") +
                       ", " + std::to_string(n) + " asked");
    }
    Matrix matrix = readDistances(top, depot, customers);
    // Keeps the leading block of the matrix: with 100 customers in the file and 20 asked for, 101
    // x 101 becomes 21 x 21, the depot and the first 20 customers.
    matrix.resize(n + 1);
    for (auto& row : matrix)
        row.resize(n + 1);
    identities.resize(n);
    // Must be stored before the next call, which takes the distances from `data`.
    data.distanceMatrix = std::move(matrix);
    // The false lets the way from the depot come from the matrix's first row, so distances that
    // differ by direction are kept.
    data.customers = buildCustomers(data, n, values, false);
    data.identities = std::move(identities);
    data.depotReadyTime = 0.0;
    // The capacity has a value here because `readVehicle` demands it of an instance; the same
    // holds for a ship's highest speed.
    data.vehicleCapacity = *vehicle.capacity;
    data.upperSpeed =
        vehicle.kind == VehicleKind::Ship ? static_cast<int32_t>(*vehicle.ship.upperSpeed) : 0;
    data.vehicle = vehicle;
}

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool readJsonInstanceText(const std::string& text, const std::string& path,
                          std::optional<int> customerCount, std::optional<VehicleKind> kind,
                          InstanceData& data) {
    // Checked up front because `readInstance` converts the count to an unsigned size.
    if (customerCount && *customerCount < 0) {
        reportUnreadableInstance(path, "command line", "the number of customers is negative");
        return false;
    }
    try {
        // The parsed document is a temporary that lives until this statement ends, which covers
        // all the `Field` references made during the call.
        readInstance(parseDocument(text), customerCount, kind, data);
        return true;
    } catch (const FieldError& e) {
        reportUnreadableInstance(path, e.field.empty() ? "(top level)" : e.field, e.what);
        return false;
    }
}

bool readJsonInstance(const std::string& path, std::optional<int> customerCount,
                      std::optional<VehicleKind> kind, InstanceData& data) {
    const std::optional<std::string> text = readText(path);
    if (!text) {
        reportMissingInstance();
        return false;
    }
    return readJsonInstanceText(*text, path, customerCount, kind, data);
}

bool readVehicleFileText(const std::string& text, const std::string& path, VehicleKind kind,
                         VehicleProfile& profile) {
    try {
        // Needs a name of its own, since `top` refers to it over several statements.
        const json document = parseDocument(text);
        const Field top(document, "");
        top.object({"name", "comment", "vehicle"});
        // Assigned only once the vehicle has passed its checks, so `profile` is unchanged after a
        // failure.
        profile = readVehicle(top.member("vehicle"), kind, false);
        return true;
    } catch (const FieldError& e) {
        std::cerr << "Unreadable vehicle file " << path << ": "
                  << (e.field.empty() ? "(top level)" : e.field) << ": " << e.what << std::endl;
        return false;
    }
}

bool readVehicleFile(const std::string& path, VehicleKind kind, VehicleProfile& profile) {
    const std::optional<std::string> text = readText(path);
    if (!text) {
        std::cerr << "Unable to open vehicle file " << path << std::endl;
        return false;
    }
    return readVehicleFileText(*text, path, kind, profile);
}

// Makes the instance's own members and its stored vehicle agree. A value the profile gives
// replaces the instance's; one it lacks is filled from there. With a capacity of 500 in the
// instance and none in the profile, both end up at 500.
void applyVehicle(const VehicleProfile& profile, InstanceData& data) {
    VehicleProfile applied = profile;
    if (applied.capacity)
        data.vehicleCapacity = *applied.capacity;
    else
        applied.capacity = data.vehicleCapacity;
    if (applied.kind == VehicleKind::Ship) {
        if (applied.ship.upperSpeed)
            data.upperSpeed = static_cast<int32_t>(*applied.ship.upperSpeed);
        else
            applied.ship.upperSpeed = data.upperSpeed;
    }
    data.vehicle = applied;
}

namespace {

// Takes its names from the field tables that `readVehicle` uses, so what is written here is known
// to the reader.
json vehicleJson(const VehicleProfile& profile) {
    json v = {{"kind", vehicleKindName(profile.kind)}, {"capacity", profile.capacity.value_or(0)}};
    if (profile.kind == VehicleKind::Truck) {
        for (const auto& f : truckProfileFields())
            v[f.name] = profile.truck.*f.member;
        // Left out, the lowest speed follows the truck: its speed of least fuel.
        if (profile.truck.lowerSpeed)
            v["speed_min"] = *profile.truck.lowerSpeed;
    } else {
        for (const auto& f : shipProfileFields())
            v[f.name] = profile.ship.*f.member;
        // The cast makes the speed appear as 20 rather than 20.0.
        v["speed_max"] = static_cast<int64_t>(profile.ship.upperSpeed.value_or(0));
    }
    return v;
}

json customerJson(const InstanceData& data, std::size_t k) {
    const Customer& c = data.customers[k];
    json out;
    const CustomerIdentity* identity = k < data.identities.size() ? &data.identities[k] : nullptr;
    // Without recorded identities the customer gets its node number, so position 0 is written as
    // id 1.
    if (identity == nullptr)
        out["id"] = k + 1;
    else if (identity->idIsNumber)
        out["id"] = std::stoll(identity->id);
    else
        out["id"] = identity->id;
    if (identity != nullptr && !identity->name.empty())
        out["name"] = identity->name;
    out["demand"] = c.demand;
    // Times are held as doubles but written as whole numbers; the cast drops any fraction.
    out["ready"] = static_cast<int64_t>(c.readyTime);
    out["due"] = static_cast<int64_t>(c.dueTime);
    out["service_time"] = c.serviceTime;
    return out;
}

// A list with one element per line, each element on its line in compact form.
std::string linedList(const std::vector<std::string>& elements, const std::string& indent) {
    // The first element is preceded by a bare line break, the others by a comma as well. With an
    // indent of two blanks the elements stand at four and the closing bracket at two.
    std::string out = "[";
    for (std::size_t k = 0; k < elements.size(); ++k)
        out += (k == 0 ? "\n" : ",\n") + indent + "  " + elements[k];
    return out + "\n" + indent + "]";
}

// A flat object or list on one line, a blank after each separator.
std::string compact(const json& value) {
    std::string out;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Empty text marks the first element, as each element adds at least one character.
        out += out.empty() ? "" : ", ";
        // Making the key a JSON string and dumping it adds the quotes and escapes it, so an object
        // comes out as {"id": 1, "demand": 5}.
        if (value.is_object())
            out += json(it.key()).dump() + ": ";
        out += it->dump();
    }
    return value.is_object() ? "{" + out + "}" : "[" + out + "]";
}

}  // namespace

// `kind` matters only when the data holds no vehicle; then a default profile of that kind is
// written with the instance's capacity and, for a ship, its highest speed.
std::string instanceJson(const InstanceData& data, VehicleKind kind) {
    VehicleProfile profile = data.vehicle ? *data.vehicle : VehicleProfile{};
    if (!data.vehicle) {
        profile.kind = kind;
        profile.capacity = data.vehicleCapacity;
        if (kind == VehicleKind::Ship)
            profile.ship.upperSpeed = data.upperSpeed;
    }
    json depot = json::object();
    if (!data.depotName.empty())
        depot["name"] = data.depotName;
    depot["ready"] = static_cast<int64_t>(data.depotReadyTime);
    if (data.depotDueTime)
        depot["due"] = static_cast<int64_t>(*data.depotDueTime);

    std::vector<std::string> customers;
    for (std::size_t k = 0; k < data.customers.size(); ++k)
        customers.push_back(compact(customerJson(data, k)));
    std::vector<std::string> rows;
    // The matrix is rebuilt from the customers' own distances, not from `data.distanceMatrix`. Row
    // 0, column 2 is the way from the depot to customer 1; row 2, column 0 is that customer's way
    // back; row 2, column 3 is its distance to customer 2.
    const std::size_t nodes = data.customers.size() + 1;
    for (std::size_t i = 0; i < nodes; ++i) {
        json row = json::array();
        for (std::size_t j = 0; j < nodes; ++j) {
            if (i == 0)
                row.push_back(j == 0 ? 0 : data.customers[j - 1].distanceFromDepot);
            else
                row.push_back(j == 0 ? data.customers[i - 1].distanceToDepot
                                     : data.customers[i - 1].distances[j - 1]);
        }
        rows.push_back(compact(row));
    }
    // Placeholders keep the document's layout from dump() and put the long
    // lists one element to a line.
    json document = {{"vehicle", vehicleJson(profile)},
                     {"depot", depot},
                     {"customers", "@customers@"},
                     {"distances", "@distances@"}};
    std::string text = document.dump(2);
    // 13 is the length of either placeholder with its quotes: 9 letters, two @ and two quotation
    // marks. The indent passed on matches the two blanks of `dump(2)`.
    text.replace(text.find("\"@customers@\""), 13, linedList(customers, "  "));
    text.replace(text.find("\"@distances@\""), 13, linedList(rows, "  "));
    return text + "\n";
}

// Takes degrees and returns metres on a sphere. One degree of latitude along a meridian gives
// about 111,195 m.
double greatCircleMetres(double latitudeA, double longitudeA, double latitudeB, double longitudeB) {
    constexpr double kEarthMeanRadius = 6371008.8;  // metres
    constexpr double kRadian = 3.14159265358979323846 / 180.0;
    const double phiA = latitudeA * kRadian;
    const double phiB = latitudeB * kRadian;
    const double dPhi = phiB - phiA;
    // Needs no wrapping at the 180th meridian, because the squared sine of half the angle repeats
    // every 360 degrees: from 179 to -179 the difference of -358 degrees gives the same result as
    // 2.
    const double dLambda = (longitudeB - longitudeA) * kRadian;
    // The haversine form stays exact for short distances.
    const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) + std::cos(phiA) * std::cos(phiB) *
                                                                   std::sin(dLambda / 2) *
                                                                   std::sin(dLambda / 2);
    // Rounding can lift `h` slightly above 1 for points on opposite sides of the earth, where
    // `asin` would return NaN; the minimum prevents that.
    return 2.0 * kEarthMeanRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace fleet
