#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fleet {

// One pool's labels filed by the customers they have visited, among those
// open where the pool's labels end. A pooled label can dominate a new one
// only if its open customers are among the new label's: buckets by which of
// a few chosen customers a label has visited give those as the submasks of
// the new label's key (customers visited by about half the pool split it
// best). The new label can dominate a pooled one only if the pooled label
// has visited every open customer the new one has: the list of the labels
// through the rarest of them holds those. Each bucket and list holds the
// scan's columns of its labels in pool order, with their pool positions.
class PoolIndex {
  public:
    struct Bucket {
        std::vector<uint32_t> positions;  // ascending
        std::vector<int32_t> loads;
        std::vector<uint64_t> words;  // the first word of each label's set
        std::vector<double> costs;
        std::vector<double> victimCosts;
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
    // Labels indexed when it was last built.
    std::size_t builtFor() const { return builtFor_; }
    void clear();
    // Chooses the customers among those open in `reach` (words of the row)
    // and files every label that is not erased (erased: largest load).
    void build(const Columns& pool, const std::vector<uint64_t>& reach);
    // Files the label just added at `position` (the pool's last).
    void add(const Columns& pool, uint32_t position);
    // Marks the label at `position` erased in its bucket.
    void erase(const Columns& pool, uint32_t position);

    // True when `reach` is the row the index was built for.
    bool holdsFor(const uint64_t* reach, std::size_t words) const;
    uint32_t keyOf(const uint64_t* words) const;
    // Each bucket whose key is a submask of `key`.
    template <class Visit>
    void forEachSubmask(uint32_t key, Visit visit) const {
        for (uint32_t s = key;; s = (s - 1u) & key) {
            if (!buckets_[s].positions.empty())
                visit(buckets_[s]);
            if (s == 0)
                break;
        }
    }
    // The labels through the open customer of `words` that fewest pooled
    // labels have visited; null when `words` has no open customer.
    const Bucket* rarestVisited(const uint64_t* words, const uint64_t* reach,
                                std::size_t count) const;

  private:
    bool built_ = false;
    std::size_t builtFor_ = 0;
    std::vector<uint32_t> chosen_;  // customer numbers, at most kMostChosen
    std::vector<Bucket> buckets_;
    std::vector<uint64_t> reach_;
    std::vector<Bucket> byCustomer_;
};

}  // namespace fleet
