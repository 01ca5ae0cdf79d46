#include <gtest/gtest.h>

#include <string>

#include "cost/CostModel.h"
#include "cost/FuelCost.h"

namespace fleet {
namespace {

constexpr double kEps = road::kEpsilon;

struct RoadFuelCase {
    const char* name;
    int32_t distance;
    double speed;
    int32_t load;
    int64_t arcUnits;    // arcFuelCost / epsilon
    int64_t speedUnits;  // speedFuelCost / epsilon
};

// Exact products (hand-checkable): 1.4 d (0.00101763908 / v + 5.33605218e-5
// + 8.40323178e-9 L + 1.41223439e-7 v^2), then cut down to whole epsilons.
const RoadFuelCase kRoadFuel[] = {
    // 28000 x 1.073713296e-4 = 3.0063972288: cut, not rounded, to 3.00639
    {"empty", 20000, 20.0, 0, 450049, 300639},        // arc: 4.5004918392
    {"loaded", 20000, 20.0, 3000, 520636, 300639},    // arc: 5.20636330872
    {"top_speed", 12345, 25.0, 150, 317300, 222899},  // 3.17300704..., 2.22899218...
    {"one_metre", 1, 15.0, 0, 21, 13},                // 2.1417e-4, 1.3947e-4
    {"no_distance", 0, 20.0, 500, 0, 0},
    // Beyond 32 bits of epsilons: 66401.57509552 and 27931.58000752
    {"beyond_32_bits", 200000000, 16.0, 10000, 6640157509, 2793158000},
};

class RoadFuel : public testing::TestWithParam<RoadFuelCase> {};

TEST_P(RoadFuel, TruncatedToWholeEpsilons) {
    const RoadFuelCase& tc = GetParam();
    EXPECT_EQ(arcFuelCost(tc.distance, tc.speed, tc.load, kEps),
              static_cast<double>(tc.arcUnits) * kEps);
    EXPECT_EQ(speedFuelCost(tc.distance, tc.speed, kEps),
              static_cast<double>(tc.speedUnits) * kEps);
    EXPECT_EQ(stretchFuelCost(roadCostModel(), tc.distance, tc.speed),
              speedFuelCost(tc.distance, tc.speed, kEps));
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadFuel, testing::ValuesIn(kRoadFuel),
                         [](const testing::TestParamInfo<RoadFuelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RoadFuel, ReferenceSpeedIsCheapestPerMetreWithTheWage) {
    // Fuel plus wage per metre is smallest at 20.9711, fuel alone at 15.33.
    auto perMetre = [](double v) {
        return speedFuelCost(1000000, v, kEps) + road::kDriverCostPerSecond * 1000000 / v;
    };
    EXPECT_LT(perMetre(road::kCostOptimalSpeed), perMetre(road::kCostOptimalSpeed - 0.01));
    EXPECT_LT(perMetre(road::kCostOptimalSpeed), perMetre(road::kCostOptimalSpeed + 0.01));
    EXPECT_LT(speedFuelCost(1000000, road::kLowerSpeed, kEps),
              speedFuelCost(1000000, road::kLowerSpeed - 0.01, kEps));
    EXPECT_LT(speedFuelCost(1000000, road::kLowerSpeed, kEps),
              speedFuelCost(1000000, road::kLowerSpeed + 0.01, kEps));
}

TEST(RoadFuel, ZeroDistanceCostsNothingAtAnySpeed) {
    EXPECT_EQ(speedFuelCost(0, 0.0, kEps), 0.0);
    EXPECT_EQ(speedFuelCost(0, -3.0, kEps), 0.0);
}

struct SeaFuelCase {
    const char* name;
    int32_t distance;
    double speed;
    double fuel;
};

// G(v) = (0.0036 v^2 - 0.1015 v) + 0.8848 per unit, times the distance.
const SeaFuelCase kSeaFuel[] = {
    {"twenty", 100, 20.0, 29.48},                         // G = 0.2948
    {"ten", 37, 10.0, 8.5026},                            // G = 0.2298
    {"lowest_speed", 100, sea::kLowerSpeed, 16.9365972},  // the minimum of G
    {"no_distance", 0, 18.0, 0.0},
};

class SeaFuel : public testing::TestWithParam<SeaFuelCase> {};

TEST_P(SeaFuel, NoPriceNoLoadNoRounding) {
    const SeaFuelCase& tc = GetParam();
    EXPECT_NEAR(shipFuelCost(tc.distance, tc.speed), tc.fuel, 1e-7);
    EXPECT_EQ(stretchFuelCost(seaCostModel(20.0), tc.distance, tc.speed),
              shipFuelCost(tc.distance, tc.speed));
}

INSTANTIATE_TEST_SUITE_P(Cases, SeaFuel, testing::ValuesIn(kSeaFuel),
                         [](const testing::TestParamInfo<SeaFuelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SeaFuel, NotCutToEpsilons) {
    // The difference, 4.25e-6, would be cut to 4e-6 on a grid of 1e-6.
    EXPECT_NE(shipFuelCost(1, 20.0001), shipFuelCost(1, 20.0));
    EXPECT_NEAR(shipFuelCost(1, 20.0001) - shipFuelCost(1, 20.0), 0.0001 * (0.144 - 0.1015), 1e-9);
}

}  // namespace
}  // namespace fleet
