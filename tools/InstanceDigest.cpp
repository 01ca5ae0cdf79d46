/*
 * Reduces a loaded instance to one 64-bit number and renders it as text. instanceDigest feeds
 * header values, matrix and customers into a single running hash state, so the order of the add
 * calls and the width of each value are part of the result. Changing either changes the digests of
 * unchanged data.
 */
#include "tools/InstanceDigest.h"

#include <cstdio>
#include <cstring>

namespace fleet {
namespace {

class Fnv1a {
  public:
    void add(uint64_t value, int bytes) {
        // Byte by byte, least significant first, so the digest does not depend
        // on the machine's byte order.
        for (int k = 0; k < bytes; ++k) {
            state_ ^= (value >> (8 * k)) & 0xffu;
            state_ *= 0x100000001b3ull;
        }
    }
    // Going through uint32_t keeps a negative value to its own four bytes: -1 is hashed as four
    // 0xff bytes.
    void add(int32_t value) { add(static_cast<uint32_t>(value), 4); }
    // Sizes are widened to eight bytes, so 32-bit and 64-bit builds agree.
    void add(std::size_t value) { add(static_cast<uint64_t>(value), 8); }
    void add(double value) {
        uint64_t bits;
        // Hashes the bit pattern, so 0.0 and -0.0 count as different.
        std::memcpy(&bits, &value, sizeof bits);
        add(bits, 8);
    }
    uint64_t value() const { return state_; }

  private:
    uint64_t state_ = 0xcbf29ce484222325ull;
};

}  // namespace

uint64_t instanceDigest(const InstanceData& data) {
    Fnv1a h;
    h.add(data.vehicleCapacity);
    h.add(data.upperSpeed);
    h.add(data.distanceMatrix.size());
    for (const auto& row : data.distanceMatrix) {
        // Each row's length goes in before its entries; otherwise rows {1}, {2, 3} and {1, 2}, {3}
        // would feed the same bytes.
        h.add(row.size());
        for (int32_t d : row)
            h.add(d);
    }
    h.add(data.customers.size());
    for (const Customer& c : data.customers) {
        h.add(c.id);
        h.add(c.readyTime);
        h.add(c.dueTime);
        h.add(c.speed);
        h.add(c.serviceStart);
        h.add(c.demand);
        h.add(c.serviceTime);
        h.add(c.distances.size());
        for (int32_t d : c.distances)
            h.add(d);
        h.add(c.distanceToDepot);
        h.add(c.distanceFromDepot);
    }
    return h.value();
}

std::string digestText(uint64_t digest) {
    // Sixteen digits plus the terminating null; 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace fleet
