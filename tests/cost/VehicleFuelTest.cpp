#include <gtest/gtest.h>

#include <cmath>

#include "cost/CostModel.h"
#include "cost/VehicleFuel.h"

namespace fleet {
namespace {

constexpr double kPi = 3.14159265358979323846;

void expectSameModel(const CostModel& a, const CostModel& b) {
    EXPECT_EQ(a.fleet, b.fleet);
    EXPECT_EQ(a.lowerSpeed, b.lowerSpeed);
    EXPECT_EQ(a.costOptimalSpeed, b.costOptimalSpeed);
    EXPECT_EQ(a.upperSpeed, b.upperSpeed);
    EXPECT_EQ(a.driverCostPerSecond, b.driverCostPerSecond);
    EXPECT_EQ(a.epsilon, b.epsilon);
    EXPECT_EQ(a.roadFuel.price, b.roadFuel.price);
    EXPECT_EQ(a.roadFuel.engine, b.roadFuel.engine);
    EXPECT_EQ(a.roadFuel.curb, b.roadFuel.curb);
    EXPECT_EQ(a.roadFuel.load, b.roadFuel.load);
    EXPECT_EQ(a.roadFuel.aero, b.roadFuel.aero);
    EXPECT_EQ(a.shipFuel.quadratic, b.shipFuel.quadratic);
    EXPECT_EQ(a.shipFuel.linear, b.shipFuel.linear);
    EXPECT_EQ(a.shipFuel.constant, b.shipFuel.constant);
}

// The truck and the ship behind the benchmark files give the constants the
// programs have always used, to the last bit.
TEST(VehicleFuel, DefaultProfilesReproduceTheProgramsConstantsExactly) {
    const CostModel road = costModelOf(defaultVehicleProfile(VehicleKind::Truck), 0.0);
    EXPECT_EQ(road.roadFuel.engine, 0.00101763908);
    EXPECT_EQ(road.roadFuel.curb, 5.33605218e-5);
    EXPECT_EQ(road.roadFuel.load, 8.40323178e-9);
    EXPECT_EQ(road.roadFuel.aero, 1.41223439e-7);
    EXPECT_EQ(road.roadFuel.price, 1.4);
    EXPECT_EQ(road.lowerSpeed, 15.33035927);
    EXPECT_EQ(road.costOptimalSpeed, 20.9711);
    EXPECT_EQ(road.upperSpeed, 25.0);
    EXPECT_EQ(road.driverCostPerSecond, 0.0022222222222222222);
    expectSameModel(road, roadCostModel());

    const CostModel sea = costModelOf(defaultVehicleProfile(VehicleKind::Ship), 20.0);
    EXPECT_EQ(sea.lowerSpeed, 14.097222222222221);
    expectSameModel(sea, seaCostModel(20.0));

    // An instance without a vehicle of its own runs with these.
    InstanceData data;
    data.upperSpeed = 17;
    expectSameModel(costModelForInstance(Fleet::Road, data), roadCostModel());
    expectSameModel(costModelForInstance(Fleet::Sea, data), seaCostModel(17.0));
}

TEST(VehicleFuel, EachPhysicalValueMovesTheCoefficientsItEnters) {
    const TruckProfile base;
    const RoadFuel before = roadFuelOf(base);
    auto relative = [](double a, double b) { return std::fabs(a - b) / std::fabs(b); };

    TruckProfile heavier = base;
    heavier.curbWeight *= 2.0;
    const RoadFuel heavy = roadFuelOf(heavier);
    EXPECT_LT(relative(heavy.curb, 2.0 * before.curb), 1e-8);
    EXPECT_EQ(heavy.engine, before.engine);
    EXPECT_EQ(heavy.load, before.load);
    EXPECT_EQ(heavy.aero, before.aero);

    TruckProfile boxy = base;
    boxy.frontalArea *= 1.5;
    const RoadFuel drag = roadFuelOf(boxy);
    EXPECT_LT(relative(drag.aero, 1.5 * before.aero), 1e-8);
    EXPECT_EQ(drag.curb, before.curb);

    // Up a slope the weight costs more per metre: g (sin + Cr cos) grows.
    TruckProfile uphill = base;
    uphill.roadAngle = 1.0;
    const double factor = (std::sin(kPi / 180.0) + 0.01 * std::cos(kPi / 180.0)) / 0.01;
    EXPECT_LT(relative(roadFuelOf(uphill).load, factor * before.load), 1e-8);

    // A better engine burns less of everything.
    TruckProfile efficient = base;
    efficient.engineEfficiency = 0.5;
    EXPECT_LT(relative(roadFuelOf(efficient).aero, 0.8 * before.aero), 1e-8);
    EXPECT_EQ(roadFuelOf(efficient).engine, before.engine) << "the engine's own friction stays";
}

TEST(VehicleFuel, SpeedsFollowTheTruckAndStayInItsRange) {
    // No wage: the cost-optimal speed is the speed of least fuel.
    VehicleProfile unpaid = defaultVehicleProfile(VehicleKind::Truck);
    unpaid.truck.wagePerHour = 0.0;
    const CostModel free = costModelOf(unpaid, 0.0);
    EXPECT_EQ(free.driverCostPerSecond, 0.0);
    EXPECT_NEAR(free.costOptimalSpeed, 15.3304, 1e-12);
    EXPECT_GE(free.costOptimalSpeed, free.lowerSpeed);

    // A dear driver pushes it to the top speed, and no further.
    VehicleProfile dear = defaultVehicleProfile(VehicleKind::Truck);
    dear.truck.wagePerHour = 400.0;
    EXPECT_EQ(costModelOf(dear, 0.0).costOptimalSpeed, 25.0);

    // A lowest speed below the speed of least fuel is raised to it; one above stays.
    VehicleProfile slow = defaultVehicleProfile(VehicleKind::Truck);
    slow.truck.lowerSpeed = 10.0;
    EXPECT_EQ(costModelOf(slow, 0.0).lowerSpeed, 15.33035927);
    slow.truck.lowerSpeed = 17.5;
    EXPECT_EQ(costModelOf(slow, 0.0).lowerSpeed, 17.5);

    // More drag: least fuel at a lower speed, (engine / (2 aero))^(1/3).
    VehicleProfile boxy = defaultVehicleProfile(VehicleKind::Truck);
    boxy.truck.frontalArea *= 2.0;
    const CostModel m = costModelOf(boxy, 0.0);
    EXPECT_NEAR(m.lowerSpeed, 15.33035927 / std::cbrt(2.0), 1e-6);

    // A ship's speed limit is the profile's when it has one, else the instance's.
    VehicleProfile ship = defaultVehicleProfile(VehicleKind::Ship);
    EXPECT_EQ(costModelOf(ship, 18.0).upperSpeed, 18.0);
    ship.ship.upperSpeed = 16.0;
    EXPECT_EQ(costModelOf(ship, 18.0).upperSpeed, 16.0);
    ship.ship.fuelLinear = 0.144;  // least fuel at 20
    EXPECT_EQ(costModelOf(ship, 18.0).lowerSpeed, 16.0) << "not above the top speed";
}

}  // namespace
}  // namespace fleet
