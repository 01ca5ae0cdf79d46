#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "labelling/Label.h"
#include "labelling/PoolIndex.h"

namespace fleet {

// The labels of one search, each held once: the waiting queue, the pools and
// the route list refer to them by slot. A slot freed by dominance is reused
// with its buffers, so a long search allocates little once it has grown.
class LabelStore {
  public:
    Label& at(uint32_t slot) { return chunks_[slot >> kChunkBits][slot & kChunkMask]; }
    const Label& at(uint32_t slot) const { return chunks_[slot >> kChunkBits][slot & kChunkMask]; }

    // A slot for a new label, its buffers kept from an earlier use; the
    // label's fields are the caller's to set (swap a finished label in).
    uint32_t take();
    void release(uint32_t slot) { free_.push_back(slot); }
    // Every slot free again, the buffers kept.
    void clear();

  private:
    void prefetchNext() const;

    // Fixed chunks of slots: a label keeps its address while the store grows,
    // and a slot is found by a shift and a mask, without a deque's block
    // arithmetic (a call on every access of the hot loops).
    static constexpr uint32_t kChunkBits = 6;
    static constexpr uint32_t kChunkMask = (uint32_t{1} << kChunkBits) - 1;
    std::vector<std::unique_ptr<Label[]>> chunks_;
    std::size_t capacity_ = 0;  // slots in the chunks
    std::vector<uint32_t> free_;
    std::size_t used_ = 0;  // slots handed out since the last clear, reused ones aside
};

// What the first steps of the cost comparison read from a label's curve.
struct CurveKey {
    std::size_t size = 0;
    double firstTime = 0.0;
    double lastTime = 0.0;
    double minTime = 0.0;
    double firstCost = 0.0;
    double fuelReducedCost = 0.0;
    double dualCost = 0.0;
    double prefixDistance = 0.0;
};

// What every cost comparison of the dominance step needs at least: A can
// dominate B only if A's `cost` is not above B's `victimCost`. The cost is the
// dual cost in Farkas pricing and the cost at the label's own schedule
// otherwise; a one-breakpoint curve can be beaten by a dearer label that
// speeds up to reach it, so its victim cost is infinite.
struct CostKeys {
    double cost = 0.0;
    double victimCost = 0.0;
};

CurveKey curveKeyOf(const Label& label);
CostKeys costKeysOf(const CurveKey& key, bool farkas);

// The labels of one search that end at one customer, with what the dominance
// scan reads of each side by side in pool order: load, customer set, curve
// and cost keys, and the subset rows it has one customer of. Most pairs are
// decided on these, without touching the labels themselves. An erased label
// keeps its position, with keys that fail every test, until enough have gone
// that an add compacts the columns; pool order is the order of the adds.
class LabelPool {
  public:
    void reset(int wordsPerLabel);
    // Positions, erased ones included.
    std::size_t size() const { return slots_.size(); }
    std::size_t live() const { return slots_.size() - erased_; }
    bool empty() const { return live() == 0; }
    bool erased(std::size_t m) const { return slots_[m] == kErased; }

    void add(uint32_t slot, const Label& label, const CurveKey& key, const CostKeys& costs,
             uint64_t ones);
    void erase(std::size_t m);

    uint32_t slot(std::size_t m) const { return slots_[m]; }
    int32_t load(std::size_t m) const { return loads_[m]; }
    const uint64_t* words(std::size_t m) const { return &words_[m * stride_]; }
    const CurveKey& curve(std::size_t m) const { return curves_[m]; }
    uint64_t ones(std::size_t m) const { return ones_[m]; }
    CostKeys costs(std::size_t m) const { return {costs_[m], victimCosts_[m]}; }
    std::size_t stride() const { return stride_; }

    // The columns themselves, for the scan that reads them in blocks.
    const int32_t* loads() const { return loads_.data(); }
    const uint64_t* allWords() const { return words_.data(); }
    const double* allCosts() const { return costs_.data(); }
    const double* allVictimCosts() const { return victimCosts_.data(); }

    // The index by visited customers, kept from its first build on; `reach`
    // is the row of customers open where the pool's labels end.
    void buildIndex(const WordRow& reach);
    const PoolIndex& index() const { return index_; }
    // A buffer for the index's candidates, kept between queries.
    std::vector<uint32_t>& scratch() { return scratch_; }

  private:
    static constexpr uint32_t kErased = 0xffffffffu;
    void compact();
    PoolIndex::Columns columns() const;

    std::size_t stride_ = 1;
    std::size_t erased_ = 0;
    std::vector<uint32_t> slots_;
    std::vector<int32_t> loads_;
    std::vector<uint64_t> words_;  // stride_ words per label
    std::vector<CurveKey> curves_;
    std::vector<uint64_t> ones_;
    std::vector<double> costs_;
    std::vector<double> victimCosts_;
    PoolIndex index_;
    WordRow indexReach_;
    std::vector<uint32_t> scratch_;
};

// The route list of one search: the best `capacity` routes of reduced cost
// below -epsilon in route order (reduced cost ascending; equals in the order
// they came). Routes that a caller hands in stay as they are.
class RouteCollector {
  public:
    RouteCollector(RouteList& given, int capacity, double epsilon);

    // A label whose every route costs at least this cannot enter the list.
    double threshold() const;
    bool full() const { return static_cast<int>(entries_.size()) >= capacity_; }
    std::size_t size() const { return entries_.size(); }

    void offer(const Label& label, uint32_t slot);
    // The search's route of this label leaves the list, if it is in it.
    void remove(int32_t labelId);
    // The list as routes, the search's own copied from the store.
    void write(const LabelStore& store, RouteList& out) const;

  private:
    struct Entry {
        double reducedCost;
        int32_t labelId;  // -1: handed in
        uint32_t slot;    // in the store, or in the given list
    };
    const RouteList* given_;
    std::vector<Entry> entries_;
    int capacity_;
    double epsilon_;
};

}  // namespace fleet
