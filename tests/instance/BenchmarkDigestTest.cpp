/*
 * Runs the road reader over a folder of benchmark instances and compares digests of what it reads.
 * The committed table of customer counts and digests drives the three tests: one holds a full
 * reading against the recorded digest, one holds shorter readings against the front of the full
 * one, and one sends the data through its JSON text and back. Where the folder is absent the tests
 * skip instead of failing. The reader is given a node count that includes the depot, hence the
 * customer count plus one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "instance/InstanceData.h"
#include "instance/JsonInstance.h"
#include "support/InstanceFront.h"
#include "tools/InstanceDigest.h"

namespace fleet {
namespace {

const std::filesystem::path kFolder = std::filesystem::path(FLEET_SHARED_DATA) / "prplib";

struct Entry {
    int customers = 0;
    std::string digest;
};

// The committed table: file name relative to the folder -> customers, digest.
std::map<std::string, Entry> digestTable() {
    // A table that cannot be opened yields an empty map, which the size check in the first test
    // reports.
    std::ifstream in(std::string(FLEET_SOURCE_DIR) + "/tests/instance/prplib-digests.tsv");
    std::map<std::string, Entry> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        Entry e;
        // Fields are split on white space, so a file name in the table must not contain any.
        fields >> name >> e.customers >> e.digest;
        // A name listed twice keeps only its last row and leaves the table one entry short of the
        // expected size.
        table[name] = e;
    }
    return table;
}

TEST(BenchmarkInstances, EveryFileReadsToTheRecordedData) {
    if (!std::filesystem::is_directory(kFolder))
        GTEST_SKIP() << "benchmark instances not found at " << kFolder;
    const auto table = digestTable();
    ASSERT_EQ(table.size(), 540u);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kFolder)) {
        const std::string name = entry.path().filename().string();
        // With position 0, rfind can match only at the start of the name, so this is a prefix
        // test; files with other names are neither counted nor looked up.
        if (entry.is_regular_file() && name.rfind("UK", 0) == 0) {
            const std::string relative = entry.path().lexically_relative(kFolder).string();
            EXPECT_TRUE(table.count(relative)) << relative << " is not in the table";
            ++files;
        }
    }
    // 540 distinct files, each found in a table of 540 entries, mean that folder and table name
    // exactly the same files.
    EXPECT_EQ(files, 540);
    for (const auto& [name, e] : table) {
        InstanceData data = prepareInstanceData(e.customers + 1);
        ::testing::internal::CaptureStderr();
        const bool ok = readRoadInstance((kFolder / name).string(), e.customers + 1, data);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << name << ": " << err;
        EXPECT_EQ(digestText(instanceDigest(data)), e.digest) << name;
    }
}

// Asking for fewer customers than a file describes reads the front of the file:
// the matrix block and the node lines are found from the file's own count.
TEST(BenchmarkInstances, FewerCustomersReadTheFrontOfEveryFile) {
    if (!std::filesystem::is_directory(kFolder))
        GTEST_SKIP() << "benchmark instances not found at " << kFolder;
    for (const auto& [name, e] : digestTable()) {
        InstanceData full = prepareInstanceData(e.customers + 1);
        ASSERT_TRUE(readRoadInstance((kFolder / name).string(), e.customers + 1, full)) << name;
        // The smallest front, half the file and one customer short of it: a file of 10 customers
        // is read with 1, 5 and 9.
        for (const int k : {1, e.customers / 2, e.customers - 1}) {
            InstanceData front = prepareInstanceData(k + 1);
            ::testing::internal::CaptureStderr();
            const bool ok = readRoadInstance((kFolder / name).string(), k + 1, front);
            const std::string err = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(ok) << name << " with " << k << " customers: " << err;
            EXPECT_EQ(instanceDigest(front), instanceDigest(testing::frontOf(full, k)))
                << name << " with " << k << " customers";
        }
    }
}

// The JSON form that fleet-convert writes reads to the same data: the
// customers, the matrix, the capacity, the depot's window and every name.
TEST(BenchmarkInstances, EveryFilesJsonFormReadsToTheSameData) {
    if (!std::filesystem::is_directory(kFolder))
        GTEST_SKIP() << "benchmark instances not found at " << kFolder;
    for (const auto& [name, e] : digestTable()) {
        InstanceData data = prepareInstanceData(e.customers + 1);
        ASSERT_TRUE(readRoadInstance((kFolder / name).string(), e.customers + 1, data)) << name;
        InstanceData back;
        ::testing::internal::CaptureStderr();
        const bool ok = readJsonInstanceText(instanceJson(data, VehicleKind::Truck), name,
                                             std::nullopt, VehicleKind::Truck, back);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << name << ": " << err;
        EXPECT_EQ(instanceDigest(back), instanceDigest(data)) << name;
        EXPECT_EQ(back.depotDueTime, data.depotDueTime) << name;
        EXPECT_EQ(back.depotName, data.depotName) << name;
        // The sizes must agree before the loop, which indexes both lists by the same k.
        ASSERT_EQ(back.identities.size(), data.identities.size()) << name;
        for (std::size_t k = 0; k < data.identities.size(); ++k) {
            EXPECT_EQ(back.identities[k].id, data.identities[k].id) << name;
            EXPECT_EQ(back.identities[k].name, data.identities[k].name) << name;
        }
        EXPECT_EQ(back.vehicle->truck.curbWeight, 6350.0) << name;
    }
}

}  // namespace
}  // namespace fleet
