/*
 * Files the live labels of a pool twice, so that a query scans a short run instead of the whole
 * pool: in buckets keyed by which of a few chosen customers a label visits, and in one list per
 * open customer it visits. A build picks those customers and files the labels; adds and erases
 * then follow the pool one label at a time. Entries copy the pool's columns and name labels by
 * position, so the pool builds anew after a compaction moves them. Queries return a range of one
 * bucket or list.
 */
#include "labelling/PoolIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fleet {
namespace {

// The load that LabelPool::erase writes into its column, by which a build tells erased positions;
// a live label has to weigh less.
constexpr int32_t kErasedLoad = std::numeric_limits<int32_t>::max();

bool has(const uint64_t* words, uint32_t customer) {
    return ((words[customer / 64] >> (customer % 64)) & 1u) != 0;
}

// About 32 labels a bucket, at most 2^10 buckets: a query visits 2^a + 2^(k-a)
// of the 2^k buckets for a new label with a of the k chosen customers.
std::size_t chosenCount(std::size_t labels) {
    std::size_t k = 1;
    // For 1000 labels, 64, 128, 256 and 512 fall short and 1024 does not, so k is 5: 32 buckets of
    // about 31 labels.
    while (k < 10 && (std::size_t{32} << k) < labels)
        ++k;
    return k;
}

}  // namespace

void PoolIndex::clear() {
    built_ = false;
    unordered_ = false;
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
    // A customer that all or none of the labels visit would leave half the buckets empty. With 40
    // labels, one visited by 18 is 0.05 off and goes before one visited by 30, 0.25 off. Without
    // live labels each share is 0/0, no comparison holds and the ids stay ascending.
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
    // Filing comes last because add reads chosen_, reach_ and both sets of buckets. Going up in
    // position keeps each customer's list sorted, which the binary search in erase needs.
    for (std::size_t m = 0; m < pool.size; ++m) {
        if (pool.loads[m] != kErasedLoad)
            add(pool, static_cast<uint32_t>(m));
    }
}

// Bit k tells whether the label visits chosen_[k]: with 7, 12 and 3 chosen, a label that visits 12
// and 3 gets 2 + 4 = 6.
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

// Files the label at `position` before the first entry of `sortKeys` above
// `key`; with no keys, at the end.
void file(PoolIndex::Bucket& b, const std::vector<double>* sortKeys, double key,
          const PoolIndex::Columns& pool, uint32_t position) {
    // Settled before the inserts, since sortKeys is the bucket's own cost column. Equal costs line
    // up in the order they were added.
    const std::size_t at =
        sortKeys == nullptr
            ? b.positions.size()
            : static_cast<std::size_t>(std::upper_bound(sortKeys->begin(), sortKeys->end(), key) -
                                       sortKeys->begin());
    const auto k = static_cast<std::ptrdiff_t>(at);
    b.positions.insert(b.positions.begin() + k, position);
    b.loads.insert(b.loads.begin() + k, pool.loads[position]);
    const uint64_t* w = &pool.words[position * pool.stride];
    b.words.insert(b.words.begin() + k * static_cast<std::ptrdiff_t>(pool.stride), w,
                   w + pool.stride);
    b.costs.insert(b.costs.begin() + k, pool.costs[position]);
    b.victimCosts.insert(b.victimCosts.begin() + k, pool.victimCosts[position]);
}

}  // namespace

// Each bucket in ascending cost: it is small, and its cheap end is what a
// query reads. The lists are long and read whole: in pool order, appended.
void PoolIndex::add(const Columns& pool, uint32_t position) {
    const double cost = pool.costs[position];
    // A cost that is not a number compares false with everything, so binary searches by cost can
    // no longer be relied on; the flag holds until the next clear.
    if (std::isnan(cost))
        unordered_ = true;
    const uint64_t* w = &pool.words[position * pool.stride];
    Bucket& bucket = buckets_[keyOf(w)];
    file(bucket, &bucket.costs, cost, pool, position);
    for (std::size_t i = 0; i < reach_.size(); ++i) {
        for (uint64_t bits = w[i] & reach_[i]; bits != 0; bits &= bits - 1)
            file(byCustomer_[i * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))], nullptr,
                 0.0, pool, position);
    }
}

// An erased entry keeps its cost, so that its bucket's order holds; its load
// fails "no heavier" and its victim cost "not below".
void PoolIndex::erase(const Columns& pool, uint32_t position) {
    if (unordered_)
        return;
    const auto mark = [](Bucket& b, std::size_t k) {
        b.loads[k] = kErasedLoad;
        b.victimCosts[k] = -HUGE_VAL;
    };
    const uint64_t* w = &pool.words[position * pool.stride];
    Bucket& bucket = buckets_[keyOf(w)];
    // Needs the label's original cost, so LabelPool erases here before it overwrites its own
    // column. Labels of equal cost share this range, and the position tells them apart.
    const auto equal =
        std::equal_range(bucket.costs.begin(), bucket.costs.end(), pool.costs[position]);
    for (auto c = equal.first; c != equal.second; ++c) {
        const auto k = static_cast<std::size_t>(c - bucket.costs.begin());
        if (bucket.positions[k] == position) {
            mark(bucket, k);
            break;
        }
    }
    for (std::size_t i = 0; i < reach_.size(); ++i) {
        for (uint64_t bits = w[i] & reach_[i]; bits != 0; bits &= bits - 1) {
            Bucket& list = byCustomer_[i * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
            const auto at =
                std::lower_bound(list.positions.begin(), list.positions.end(), position);
            if (at != list.positions.end() && *at == position)
                mark(list, static_cast<std::size_t>(at - list.positions.begin()));
        }
    }
}

// With costs 3, 5, 5, 8 and a victim cost of 5 the range is the first three; an infinite victim
// cost takes the whole bucket. Erased entries stay inside and fail on their marks.
PoolIndex::Range PoolIndex::cheapEnd(const Bucket& b, double victimCost) {
    const auto end = std::upper_bound(b.costs.begin(), b.costs.end(), victimCost);
    return {&b, 0, static_cast<std::size_t>(end - b.costs.begin())};
}

// A label that visits all the customers in both `words` and `reach` is in the list of each, so the
// shortest list is enough. `reach` should be the row of the build (see holdsFor): a customer
// outside it has an empty list, which would win. With no common customer the bucket stays null.
PoolIndex::Range PoolIndex::shortestThrough(const uint64_t* words, const uint64_t* reach,
                                            std::size_t count) const {
    Range best;
    const std::size_t n = std::min(count, reach_.size());
    for (std::size_t i = 0; i < n; ++i) {
        for (uint64_t bits = words[i] & reach[i]; bits != 0; bits &= bits - 1) {
            const Bucket& b = byCustomer_[i * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
            if (best.bucket == nullptr || b.positions.size() < best.end)
                best = Range{&b, 0, b.positions.size()};
        }
    }
    return best;
}

}  // namespace fleet
