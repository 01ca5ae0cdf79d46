/*
 * Tests the JSON side of instance reading: whole instances, vehicle files, telling the formats
 * apart, and writing an instance as JSON. The tests pass texts from the shared fixtures through
 * readJson, which returns the result together with what the reader printed, so refusals can be
 * compared word for word. Good readings are held against the benchmark text of the same instance,
 * mostly through expectSameInstance, which leaves the distance matrix out. The last test closes
 * the circle by writing JSON, reading it and writing it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "instance/InstanceData.h"
#include "instance/InstanceFormat.h"
#include "instance/JsonInstance.h"
#include "support/InstanceFront.h"
#include "support/MalformedJson.h"
#include "support/ReadInstance.h"
#include "tools/InstanceDigest.h"

namespace fleet {
namespace {

using testing::MalformedJson;

// The outcome of one reading: the reader's verdict, the data it filled in, and the text it sent to
// stderr, which is where it explains a refusal.
struct JsonRead {
    bool ok = false;
    InstanceData data;
    std::string err;
};

// Reads the text under the fixed name instance.json, which the expected messages repeat.
// GoogleTest allows one stderr capture at a time, so a caller must not have a capture open here.
// With no customer count the whole instance is read; with no kind, either kind of vehicle may be
// passed in.
JsonRead readJson(const std::string& text, std::optional<int> customers,
                  std::optional<VehicleKind> kind) {
    JsonRead r;
    ::testing::internal::CaptureStderr();
    r.ok = readJsonInstanceText(text, "instance.json", customers, kind, r.data);
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

// Reads a benchmark text of either format. The last argument differs by format: the road reader
// counts the depot among its nodes, so two customers are asked for as 3, while the maritime reader
// is asked for 2.
InstanceData readBenchmarkText(const std::string& text, bool road, int customers) {
    const auto r = road ? testing::readInstanceText(readRoadInstance, "instance.txt", text,
                                                    customers, customers + 1)
                        : testing::readInstanceText(readMaritimeInstance, "instance.txt", text,
                                                    customers, customers);
    // ASSERT_TRUE cannot stand in a function that returns a value, so a failed reading is recorded
    // here and the caller goes on with the data as it is.
    EXPECT_TRUE(r.ok) << r.err;
    return r.data;
}

// What the solver reads of an instance: the customers with their distances,
// the capacity and the speed limit (the matrix aside: at sea its row 0 is
// not read), and the depot's window.
void expectSameInstance(const InstanceData& a, const InstanceData& b, const std::string& name) {
    // Working on copies lets the matrices be emptied for the digest without changing the caller's
    // instances.
    InstanceData left = a, right = b;
    left.distanceMatrix.clear();
    right.distanceMatrix.clear();
    EXPECT_EQ(instanceDigest(left), instanceDigest(right)) << name;
    EXPECT_EQ(a.depotReadyTime, b.depotReadyTime) << name;
    EXPECT_EQ(a.depotDueTime, b.depotDueTime) << name;
    EXPECT_EQ(a.depotName, b.depotName) << name;
    // A failed ASSERT leaves only this function, not the calling test; it keeps the loop below
    // from running past the shorter list.
    ASSERT_EQ(a.identities.size(), b.identities.size()) << name;
    for (std::size_t k = 0; k < a.identities.size(); ++k) {
        EXPECT_EQ(a.identities[k].id, b.identities[k].id) << name << " customer " << k;
        EXPECT_EQ(a.identities[k].name, b.identities[k].name) << name << " customer " << k;
    }
}

// Each parameter is one broken JSON text with the count and vehicle kind to ask for, and the
// message the reader must give.
class MalformedJsonFile : public ::testing::TestWithParam<MalformedJson> {};

TEST_P(MalformedJsonFile, ReaderRefusesItNamingTheFieldAndTheFault) {
    const MalformedJson& c = GetParam();
    const JsonRead r =
        readJson(c.text, c.customers, c.truck ? VehicleKind::Truck : VehicleKind::Ship);
    EXPECT_FALSE(r.ok);
    // The whole of stderr is compared, so a second message or a stray warning fails the case as
    // well.
    EXPECT_EQ(r.err, "Unreadable instance file instance.json: " + c.message + "\n");
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, MalformedJsonFile,
                         ::testing::ValuesIn(testing::malformedJsonInstances()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonInstance, TheFixturesReadWellAndAsTheirBenchmarkFiles) {
    const JsonRead road = readJson(testing::kJsonRoadTwoCustomers, 2, VehicleKind::Truck);
    ASSERT_TRUE(road.ok) << road.err;
    const InstanceData roadText = readBenchmarkText(testing::kRoadTwoCustomers, true, 2);
    // On the road the matrix, too, is the same.
    EXPECT_EQ(instanceDigest(road.data), instanceDigest(roadText));
    expectSameInstance(road.data, roadText, "road");
    EXPECT_EQ(road.data.identities[0].name, "Town_3");
    EXPECT_EQ(road.data.depotDueTime, 32400.0);

    const JsonRead sea = readJson(testing::kJsonSeaTwoCustomers, 2, VehicleKind::Ship);
    ASSERT_TRUE(sea.ok) << sea.err;
    InstanceData seaText = readBenchmarkText(testing::kSeaTwoCustomers, false, 2);
    seaText.identities = sea.data.identities;  // a maritime file names no customer
    expectSameInstance(sea.data, seaText, "sea");
    EXPECT_EQ(sea.data.upperSpeed, 20);

    const JsonRead points = readJson(testing::kJsonRoadCoordinates, 2, VehicleKind::Truck);
    ASSERT_TRUE(points.ok) << points.err;
    EXPECT_EQ(points.data.identities[1].id, "B");
    // An id may be text as well as a number, and the flag records which it was.
    EXPECT_FALSE(points.data.identities[1].idIsNumber);
    EXPECT_FALSE(points.data.depotDueTime) << "the depot never closes";
}

// The format is judged by content, not by file name: an opening brace after optional blanks or a
// byte-order mark means JSON, and an empty text falls to the road format. The stated count comes
// from the first line on the road and from the first header value at sea; a text that gives no
// number yields no count.
TEST(InstanceFormat, IsToldFromTheText) {
    const struct {
        const char* text;
        InstanceFormat format;
    } cases[] = {
        {"{\"vehicle\": {}}", InstanceFormat::Json},
        {" \r\n\t{", InstanceFormat::Json},
        {"\xEF\xBB\xBF{", InstanceFormat::Json},  // after a byte-order mark
        {"header = [2, 40, 7, 8, 20];", InstanceFormat::Maritime},
        {"10\n\n6350\t3650\n", InstanceFormat::Road},
        {"", InstanceFormat::Road},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instanceFormatOf(c.text), c.format) << c.text;
    EXPECT_EQ(statedCustomerCount("10\n\n6350\t3650\n", InstanceFormat::Road), 10);
    EXPECT_EQ(statedCustomerCount("header = [2, 40, 7, 8, 20];", InstanceFormat::Maritime), 2);
    EXPECT_FALSE(statedCustomerCount("Two towns\n", InstanceFormat::Road));
}

TEST(JsonInstance, TopLevelThatIsNoObjectIsRefused) {
    // A list is valid JSON, so this passes the parser and is refused for its shape.
    const JsonRead r = readJson("[1, 2]", 2, VehicleKind::Truck);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err,
              "Unreadable instance file instance.json: (top level): an object expected, "
              "found a list\n");
}

TEST(JsonInstance, FewerCustomersReadTheFrontAndNoneGivenReadsAll) {
    const JsonRead all = readJson(testing::kJsonRoadTwoCustomers, std::nullopt, std::nullopt);
    ASSERT_TRUE(all.ok) << all.err;
    EXPECT_EQ(all.data.customers.size(), 2u);
    const JsonRead one = readJson(testing::kJsonRoadTwoCustomers, 1, VehicleKind::Truck);
    ASSERT_TRUE(one.ok) << one.err;
    // The front of the full reading is the reference, so asking for one customer must give the
    // same data as cutting the instance down afterwards.
    EXPECT_EQ(instanceDigest(one.data), instanceDigest(testing::frontOf(all.data, 1)));
    // Every customer is checked, also those not read.
    const JsonRead broken = readJson(
        testing::withText(testing::kJsonRoadTwoCustomers, "\"demand\": 300", "\"demand\": -1"), 1,
        VehicleKind::Truck);
    EXPECT_FALSE(broken.ok);
}

TEST(JsonInstance, CoordinatesGiveGreatCircleMetresTimesTheDetourFactor) {
    // A degree along a meridian and a quarter of the equator on a sphere of
    // the Earth's mean radius, 6371008.8 m.
    EXPECT_NEAR(greatCircleMetres(10.0, 3.0, 11.0, 3.0), 111195.08, 0.01);
    // A quarter of the equator is the radius times pi / 2: 6371008.8 * 1.5707963 = 10007557.2 m.
    EXPECT_NEAR(greatCircleMetres(0.0, 0.0, 0.0, 90.0), 10007557.2, 0.1);
    EXPECT_EQ(greatCircleMetres(53.7, -0.3, 53.7, -0.3), 0.0);

    const JsonRead r = readJson(testing::kJsonRoadCoordinates, 2, VehicleKind::Truck);
    ASSERT_TRUE(r.ok) << r.err;
    const double hullToBrough = greatCircleMetres(53.7446, -0.3352, 53.7285, -0.5735);
    // The expected distances below use greatCircleMetres itself, so this rough figure ties them to
    // a real distance.
    EXPECT_NEAR(hullToBrough, 15800.0, 200.0);
    const Customer& brough = r.data.customers[1];
    // The factor is applied before rounding to whole metres: 1.3 times about 15800 m gives some
    // 20500 m.
    EXPECT_EQ(brough.distanceFromDepot, std::lround(1.3 * hullToBrough));
    EXPECT_EQ(brough.distanceToDepot, brough.distanceFromDepot);
    // Distances from coordinates are the same both ways. The index into distances counts customers
    // from 0, without the depot, so a customer's own entry is 0.
    EXPECT_EQ(brough.distances[0], r.data.customers[0].distances[1]);
    EXPECT_EQ(brough.distances[1], 0);
}

TEST(JsonInstance, TheVehicleIsTheInstancesProfile) {
    // One edit of the fixture both changes a stated value and adds two fields, so the checks below
    // can tell stated values from defaults.
    const std::string text =
        testing::withText(testing::kJsonRoadTwoCustomers, R"("capacity": 3650)",
                          R"("capacity": 9000, "curb_weight": 11000, "wage_per_hour": 14.5)");
    const JsonRead r = readJson(text, 2, VehicleKind::Truck);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.data.vehicleCapacity, 9000);
    ASSERT_TRUE(r.data.vehicle);
    EXPECT_EQ(r.data.vehicle->truck.curbWeight, 11000.0);
    EXPECT_EQ(r.data.vehicle->truck.wagePerHour, 14.5);
    EXPECT_EQ(r.data.vehicle->truck.frontalArea, TruckProfile{}.frontalArea) << "a default";
    EXPECT_FALSE(r.data.vehicle->truck.lowerSpeed) << "left to the truck's speed of least fuel";
}

TEST(VehicleFile, GivesAVehicleApartThatKeepsTheInstancesCapacityUnlessItHasOne) {
    InstanceData data = readBenchmarkText(testing::kRoadTwoCustomers, true, 2);
    VehicleProfile profile;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(readVehicleFileText(R"({"vehicle": {"kind": "truck", "frontal_area": 7.5}})",
                                    "v.json", VehicleKind::Truck, profile));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The file states no capacity, so the instance's 3650 stays and is also written into the
    // vehicle, keeping the two in agreement.
    applyVehicle(profile, data);
    EXPECT_EQ(data.vehicleCapacity, 3650);
    EXPECT_EQ(data.vehicle->capacity, 3650);
    EXPECT_EQ(data.vehicle->truck.frontalArea, 7.5);

    ASSERT_TRUE(readVehicleFileText(R"({"vehicle": {"kind": "truck", "capacity": 8000}})", "v.json",
                                    VehicleKind::Truck, profile));
    // A capacity in the vehicle file wins: 3650 becomes 8000.
    applyVehicle(profile, data);
    EXPECT_EQ(data.vehicleCapacity, 8000);

    InstanceData sea = readBenchmarkText(testing::kSeaTwoCustomers, false, 2);
    ASSERT_TRUE(readVehicleFileText(R"({"vehicle": {"kind": "ship", "fuel_linear": 0.2}})",
                                    "v.json", VehicleKind::Ship, profile));
    applyVehicle(profile, sea);
    EXPECT_EQ(sea.upperSpeed, 20) << "the instance's speed limit stays";
    // The ship file gives no upper speed, so the profile takes over the instance's limit of 20.
    EXPECT_EQ(sea.vehicle->ship.upperSpeed, 20.0);

    // One case each for the wrong kind of vehicle, an unknown field, a wrong type and a value out
    // of range. The message starts with the dotted path of the field at fault.
    const struct {
        const char* text;
        const char* message;
    } faults[] = {
        {R"({"vehicle": {"kind": "ship"}})",
         "vehicle.kind: roadfleet plans for a truck, found \"ship\""},
        {R"({"truck": {"kind": "truck"}})", "truck: unknown field"},
        {R"({"vehicle": {"kind": "truck", "fuel_price": "1.6"}})",
         "vehicle.fuel_price: a number expected, found a string"},
        {R"({"vehicle": {"kind": "truck", "road_angle": 12}})",
         "vehicle.road_angle: must lie in [0, 10] degrees, found 12"},
    };
    for (const auto& f : faults) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(readVehicleFileText(f.text, "v.json", VehicleKind::Truck, profile));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("Unreadable vehicle file v.json: ") + f.message + "\n");
    }
}

TEST(InstanceJson, ReadsBackToTheSameInstanceInEitherFormat) {
    for (const bool road : {true, false}) {
        const InstanceData data = readBenchmarkText(
            road ? testing::kRoadTwoCustomers : testing::kSeaTwoCustomers, road, 2);
        const VehicleKind kind = road ? VehicleKind::Truck : VehicleKind::Ship;
        // No customer count is given, so the count must come from the written text itself.
        const JsonRead back = readJson(instanceJson(data, kind), std::nullopt, kind);
        ASSERT_TRUE(back.ok) << back.err;
        InstanceData expected = data;
        if (!road)
            expected.identities = back.data.identities;  // numbered 1..n in the JSON form
        expectSameInstance(back.data, expected, road ? "road" : "sea");
        EXPECT_EQ(back.data.vehicle->kind, kind);
        // Converting the JSON form again gives the same text.
        EXPECT_EQ(instanceJson(back.data, kind), instanceJson(data, kind));
    }
}

}  // namespace
}  // namespace fleet
