#pragma once

#include <cstdint>
#include <string>

#include "instance/InstanceData.h"

namespace fleet {

// A 64-bit FNV-1a digest of everything a reader filled in: the header members,
// every matrix entry and every field of every customer. Two reads give the same
// digest exactly when they give the same data (up to collisions).
uint64_t instanceDigest(const InstanceData& data);

// The digest as 16 lower-case hexadecimal digits.
std::string digestText(uint64_t digest);

}  // namespace fleet
