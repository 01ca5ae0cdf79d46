#include "labelling/PoolIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fleet {
namespace {

constexpr int32_t kErasedLoad = std::numeric_limits<int32_t>::max();

bool has(const uint64_t* words, uint32_t customer) {
    return ((words[customer / 64] >> (customer % 64)) & 1u) != 0;
}

// About 32 labels a bucket, at most 2^10 buckets: a query visits 2^a + 2^(k-a)
// of the 2^k buckets for a new label with a of the k chosen customers.
std::size_t chosenCount(std::size_t labels) {
    std::size_t k = 1;
    while (k < 10 && (std::size_t{32} << k) < labels)
        ++k;
    return k;
}

}  // namespace

void PoolIndex::clear() {
    built_ = false;
    builtFor_ = 0;
    chosen_.clear();
    for (std::vector<Bucket>* all : {&buckets_, &byCustomer_}) {
        for (Bucket& b : *all) {
            b.positions.clear();
            b.loads.clear();
            b.words.clear();
            b.costs.clear();
            b.victimCosts.clear();
        }
    }
}

void PoolIndex::build(const Columns& pool, const std::vector<uint64_t>& reach) {
    clear();
    std::size_t live = 0;
    std::vector<std::size_t> visits(reach.size() * 64, 0);
    const std::size_t words = std::min(pool.stride, reach.size());
    for (std::size_t m = 0; m < pool.size; ++m) {
        if (pool.loads[m] == kErasedLoad)
            continue;
        ++live;
        const uint64_t* w = &pool.words[m * pool.stride];
        for (std::size_t i = 0; i < words; ++i) {
            for (uint64_t bits = w[i] & reach[i]; bits != 0; bits &= bits - 1)
                ++visits[i * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
        }
    }
    // The open customers visited by closest to half the labels.
    std::vector<uint32_t> open;
    for (std::size_t i = 0; i < words; ++i) {
        for (uint64_t bits = reach[i]; bits != 0; bits &= bits - 1)
            open.push_back(static_cast<uint32_t>(i * 64 + __builtin_ctzll(bits)));
    }
    const auto offHalf = [&](uint32_t c) {
        const double share = static_cast<double>(visits[c]) / static_cast<double>(live);
        return std::abs(share - 0.5);
    };
    std::stable_sort(open.begin(), open.end(),
                     [&](uint32_t a, uint32_t b) { return offHalf(a) < offHalf(b); });
    open.resize(std::min(open.size(), chosenCount(live)));
    chosen_ = open;
    buckets_.resize(std::size_t{1} << chosen_.size());
    reach_.assign(reach.begin(), reach.begin() + static_cast<std::ptrdiff_t>(words));
    byCustomer_.resize(words * 64);
    built_ = true;
    builtFor_ = live;
    for (std::size_t m = 0; m < pool.size; ++m) {
        if (pool.loads[m] != kErasedLoad)
            add(pool, static_cast<uint32_t>(m));
    }
}

uint32_t PoolIndex::keyOf(const uint64_t* words) const {
    uint32_t key = 0;
    for (std::size_t k = 0; k < chosen_.size(); ++k)
        key |= static_cast<uint32_t>(has(words, chosen_[k])) << k;
    return key;
}

bool PoolIndex::holdsFor(const uint64_t* reach, std::size_t words) const {
    return words == reach_.size() && std::equal(reach_.begin(), reach_.end(), reach);
}

namespace {

void file(PoolIndex::Bucket& b, const PoolIndex::Columns& pool, uint32_t position) {
    b.positions.push_back(position);
    b.loads.push_back(pool.loads[position]);
    b.words.push_back(pool.words[position * pool.stride]);
    b.costs.push_back(pool.costs[position]);
    b.victimCosts.push_back(pool.victimCosts[position]);
}

void markErased(PoolIndex::Bucket& b, uint32_t position) {
    const auto at = std::lower_bound(b.positions.begin(), b.positions.end(), position);
    if (at == b.positions.end() || *at != position)
        return;
    // The pool's own marks: keys that fail every test.
    const auto k = static_cast<std::size_t>(at - b.positions.begin());
    b.loads[k] = kErasedLoad;
    b.costs[k] = HUGE_VAL;
    b.victimCosts[k] = -HUGE_VAL;
}

}  // namespace

void PoolIndex::add(const Columns& pool, uint32_t position) {
    const uint64_t* w = &pool.words[position * pool.stride];
    file(buckets_[keyOf(w)], pool, position);
    for (std::size_t i = 0; i < reach_.size(); ++i) {
        for (uint64_t bits = w[i] & reach_[i]; bits != 0; bits &= bits - 1)
            file(byCustomer_[i * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))], pool,
                 position);
    }
}

void PoolIndex::erase(const Columns& pool, uint32_t position) {
    const uint64_t* w = &pool.words[position * pool.stride];
    markErased(buckets_[keyOf(w)], position);
    for (std::size_t i = 0; i < reach_.size(); ++i) {
        for (uint64_t bits = w[i] & reach_[i]; bits != 0; bits &= bits - 1)
            markErased(byCustomer_[i * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))],
                       position);
    }
}

const PoolIndex::Bucket* PoolIndex::rarestVisited(const uint64_t* words, const uint64_t* reach,
                                                  std::size_t count) const {
    const Bucket* rarest = nullptr;
    const std::size_t n = std::min(count, reach_.size());
    for (std::size_t i = 0; i < n; ++i) {
        for (uint64_t bits = words[i] & reach[i]; bits != 0; bits &= bits - 1) {
            const Bucket& b = byCustomer_[i * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
            if (rarest == nullptr || b.positions.size() < rarest->positions.size())
                rarest = &b;
        }
    }
    return rarest;
}

}  // namespace fleet
