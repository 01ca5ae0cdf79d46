// The JSON Schema files document what the reader reads: the same members,
// the same defaults.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "instance/InstanceData.h"
#include "instance/JsonInstance.h"
#include "instance/VehicleProfile.h"
#include "support/RunProgram.h"

namespace fleet {
namespace {

using nlohmann::json;

const std::string kSource = FLEET_SOURCE_DIR;

json schema() { return json::parse(testing::readFile(kSource + "/instance/instance.schema.json")); }

// The sorted set makes two objects comparable whatever the order of their members.
std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.insert(key);
    return keys;
}

// Checks both ways: each field of the reader's table must stand in the schema with the default of
// a freshly built profile, and the schema may list nothing beyond those fields and the names in
// extra. A member added to the table or to the schema alone therefore fails.
template <class Profile>
void expectSchemaVehicle(const json& definition, const std::vector<ProfileField<Profile>>& fields,
                         const Profile& defaults, std::set<std::string> extra) {
    const json& properties = definition.at("properties");
    extra.insert({"kind", "name", "comment", "capacity"});
    for (const auto& f : fields) {
        extra.insert(f.name);
        // operator[] on a const json needs the key to exist, so a missing one has to end the
        // helper here. The test then goes on with its next check.
        ASSERT_TRUE(properties.contains(f.name)) << f.name;
        EXPECT_EQ(properties[f.name].at("default").template get<double>(), defaults.*f.member)
            << f.name;
    }
    EXPECT_EQ(keysOf(properties), extra);
}

TEST(Schema, VehiclesHaveTheReadersMembersAndDefaults) {
    // at gives a reference into the temporary that schema returns, so defs has to be a copy; a
    // reference would dangle after this statement.
    const json defs = schema().at("$defs");
    expectSchemaVehicle(defs.at("truck"), truckProfileFields(), TruckProfile{}, {"speed_min"});
    expectSchemaVehicle(defs.at("ship"), shipProfileFields(), ShipProfile{}, {"speed_max"});
    const json vehicle = json::parse(testing::readFile(kSource + "/instance/vehicle.schema.json"));
    EXPECT_EQ(vehicle.at("properties").at("vehicle").at("oneOf")[0].at("$ref"),
              "instance.schema.json#/$defs/truck");
}

// The JSON form that fleet-convert writes uses only what the schema lists.
TEST(Schema, TheJsonFormStaysInsideTheSchema) {
    const json s = schema();
    const json defs = s.at("$defs");
    for (const bool road : {true, false}) {
        InstanceData data = prepareInstanceData(2);
        data.vehicleCapacity = 10;
        data.upperSpeed = road ? 0 : 12;
        data.depotDueTime = 100.0;
        data.depotName = "D";
        // One customer is enough to give the form a first entry whose members can be checked; its
        // distance row holds only the way to itself.
        data.customers.resize(1);
        data.customers[0].distances = DistanceRow({0});
        const json form =
            json::parse(instanceJson(data, road ? VehicleKind::Truck : VehicleKind::Ship));
        // The check runs one way: a member the schema lists may be absent from the form, but not
        // the reverse.
        for (const std::string& key : keysOf(form))
            EXPECT_TRUE(s.at("properties").contains(key)) << key;
        const json& vehicle = defs.at(road ? "truck" : "ship").at("properties");
        for (const std::string& key : keysOf(form.at("vehicle")))
            EXPECT_TRUE(vehicle.contains(key)) << key;
        for (const std::string& key : keysOf(form.at("depot")))
            EXPECT_TRUE(defs.at("depot").at("properties").contains(key)) << key;
        for (const std::string& key : keysOf(form.at("customers")[0]))
            EXPECT_TRUE(defs.at("customer").at("properties").contains(key)) << key;
    }
}

// Every JSON file in examples/ reads: instances and vehicles given apart.
TEST(Schema, EveryExampleReads) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSource + "/examples")) {
        if (entry.path().extension() != ".json")
            continue;
        ++files;
        const std::string text = testing::readFile(entry.path());
        // A top-level customers member marks an instance; a file without one is read as a vehicle
        // file.
        const bool instance = json::parse(text).contains("customers");
        ::testing::internal::CaptureStderr();
        InstanceData data;
        VehicleProfile profile;
        const bool ok =
            instance ? readJsonInstanceText(text, entry.path(), std::nullopt, std::nullopt, data)
                     : readVehicleFileText(text, entry.path(), VehicleKind::Truck, profile);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok) << entry.path() << ": " << err;
    }
    // Keeps the test from passing on a folder without examples.
    EXPECT_GE(files, 3);
}

}  // namespace
}  // namespace fleet
