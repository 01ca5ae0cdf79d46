#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fleet {

// One pool's labels filed by the customers they have visited, among those
// open where the pool's labels end. A pooled label can dominate a new one
// only if its open customers are among the new label's and its cost is not
// above the new victim cost: buckets by which of a few chosen customers a
// label has visited, each in ascending cost, give those as the cheap ends of
// the submasks of the new label's key (customers visited by about half the
// pool split it best). The new label can dominate a pooled one only if the
// pooled label has visited every open customer the new one has: the list of
// the labels through the rarest of them holds those. Each bucket and list
// holds copies of the scan's columns with the labels' pool positions.
class PoolIndex {
  public:
    struct Bucket {
        std::vector<uint32_t> positions;
        std::vector<int32_t> loads;
        std::vector<uint64_t> words;  // each label's visited words, the pool's stride
        std::vector<double> costs;
        std::vector<double> victimCosts;
    };
    // Entries [begin, end) of one bucket or list.
    struct Range {
        const Bucket* bucket = nullptr;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // The pool's columns, as the index reads them.
    struct Columns {
        const int32_t* loads;
        const uint64_t* words;
        std::size_t stride;
        const double* costs;
        const double* victimCosts;
        std::size_t size;
    };

    bool built() const { return built_; }
    // Cost keys that are not numbers order nothing: the pool is scanned.
    bool usable() const { return built_ && !unordered_; }
    // Labels indexed when it was last built.
    std::size_t builtFor() const { return builtFor_; }
    void clear();
    // Chooses the customers among those open in `reach` (words of the row)
    // and files every label that is not erased (erased: largest load).
    void build(const Columns& pool, const std::vector<uint64_t>& reach);
    // Files the label at `position`, the pool's last (or, in a build, the
    // next in pool order).
    void add(const Columns& pool, uint32_t position);
    // Marks the label at `position` erased, before the pool changes its keys.
    void erase(const Columns& pool, uint32_t position);

    // True when `reach` is the row the index was built for.
    bool holdsFor(const uint64_t* reach, std::size_t words) const;
    uint32_t keyOf(const uint64_t* words) const;
    // The cheap end (cost not above `victimCost`) of each bucket whose key
    // is a submask of `key`.
    template <class Visit>
    void forEachCheapSubmask(uint32_t key, double victimCost, Visit visit) const {
        for (uint32_t s = key;; s = (s - 1u) & key) {
            if (!buckets_[s].positions.empty())
                visit(cheapEnd(buckets_[s], victimCost));
            if (s == 0)
                break;
        }
    }
    // The list of the labels through the open customer of `words` that
    // fewest pooled labels have visited; no bucket when it has none.
    Range shortestThrough(const uint64_t* words, const uint64_t* reach, std::size_t count) const;

  private:
    static Range cheapEnd(const Bucket& b, double victimCost);

    bool built_ = false;
    bool unordered_ = false;
    std::size_t builtFor_ = 0;
    std::vector<uint32_t> chosen_;  // customer numbers
    std::vector<Bucket> buckets_;   // by key, each in ascending cost
    std::vector<uint64_t> reach_;
    std::vector<Bucket> byCustomer_;  // each in pool order
};

}  // namespace fleet
