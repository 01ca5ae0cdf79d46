#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fleet {

// A customer's distance row, shared by every copy of the customer. Labels hold
// customer copies in their paths; sharing the immutable row keeps copying a
// label from copying n distances per visited customer.
class DistanceRow {
  public:
    DistanceRow() = default;
    explicit DistanceRow(std::vector<int32_t> values)
        : owner_(std::make_shared<const std::vector<int32_t>>(std::move(values))),
          data_(owner_->data()),
          size_(owner_->size()) {}

    int32_t operator[](std::size_t j) const { return data_[j]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int32_t* begin() const { return data_; }
    const int32_t* end() const { return data_ + size_; }

  private:
    std::shared_ptr<const std::vector<int32_t>> owner_;
    const int32_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// One customer; the depot has no record. `speed` and `serviceStart` are path
// state, written only on the copies that labels hold.
struct Customer {
    int32_t id = 0;
    double readyTime = 0.0;
    double dueTime = 0.0;
    double speed = 0.0;
    double serviceStart = 0.0;
    int32_t demand = 0;
    int32_t serviceTime = 0;
    DistanceRow distances;  // indexed by the other customer's id
    int32_t distanceToDepot = 0;
    int32_t distanceFromDepot = 0;
};

}  // namespace fleet
