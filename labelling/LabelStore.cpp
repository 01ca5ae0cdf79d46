#include "labelling/LabelStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fleet {

uint32_t LabelStore::take() {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        if (used_ == capacity_) {
            chunks_.push_back(std::make_unique<Label[]>(std::size_t{kChunkMask} + 1));
            capacity_ += std::size_t{kChunkMask} + 1;
        }
        slot = static_cast<uint32_t>(used_++);
    }
    prefetchNext();
    return slot;
}

// A reused slot has usually left the cache by the time a label is swapped
// into it; the next one is fetched a whole extension ahead. A slot freed
// meanwhile comes first instead, which only wastes the fetch.
void LabelStore::prefetchNext() const {
    const Label* next = nullptr;
    if (!free_.empty())
        next = &at(free_.back());
    else if (used_ < capacity_)
        next = &at(static_cast<uint32_t>(used_));
    if (next == nullptr)
        return;
    const char* bytes = reinterpret_cast<const char*>(next);
    for (std::size_t at = 0; at < sizeof(Label); at += 64)
        __builtin_prefetch(bytes + at, 1);
}

void LabelStore::clear() {
    free_.clear();
    used_ = 0;
}

CurveKey curveKeyOf(const Label& label) {
    CurveKey k;
    const CostCurve& curve = label.curve;
    k.size = curve.size();
    if (!curve.empty()) {
        k.firstTime = curve.front().time;
        k.lastTime = curve.back().time;
        k.minTime = HUGE_VAL;  // a time that is not a number is never the earliest
        for (const Breakpoint& point : curve) {
            if (point.time < k.minTime)
                k.minTime = point.time;
        }
        k.firstCost = curve.front().cost;
    }
    k.fuelReducedCost = label.fuelReducedCost;
    k.dualCost = label.dualCost;
    k.prefixDistance = label.prefix.distance;
    return k;
}

CostKeys costKeysOf(const CurveKey& key, bool farkas) {
    CostKeys k;
    k.cost = farkas ? key.dualCost : key.fuelReducedCost;
    k.victimCost = !farkas && key.size == 1 ? HUGE_VAL : k.cost;
    return k;
}

void LabelPool::reset(int wordsPerLabel) {
    stride_ = static_cast<std::size_t>(std::max(wordsPerLabel, 1));
    erased_ = 0;
    slots_.clear();
    loads_.clear();
    words_.clear();
    curves_.clear();
    ones_.clear();
    costs_.clear();
    victimCosts_.clear();
    index_.clear();
}

void LabelPool::add(uint32_t slot, const Label& label, const CurveKey& key, const CostKeys& costs,
                    uint64_t ones) {
    // Compacting once an eighth of the positions are erased costs each erase
    // a few moves, where closing every gap at once moved the whole tail each
    // time, and keeps the scan over erased labels short.
    if (erased_ > 0 && 8 * erased_ >= slots_.size())
        compact();
    slots_.push_back(slot);
    loads_.push_back(label.load);
    curves_.push_back(key);
    costs_.push_back(costs.cost);
    victimCosts_.push_back(costs.victimCost);
    ones_.push_back(ones);
    for (std::size_t w = 0; w < stride_; ++w)
        words_.push_back(w < label.visited.size() ? label.visited[w] : 0);
    if (index_.built())
        index_.add(columns(), static_cast<uint32_t>(slots_.size() - 1));
}

void LabelPool::erase(std::size_t m) {
    // The largest load fails "no heavier" and the least victim cost fails "no
    // dearer": neither direction's keys pass.
    if (index_.built())
        index_.erase(columns(), static_cast<uint32_t>(m));
    slots_[m] = kErased;
    loads_[m] = std::numeric_limits<int32_t>::max();
    costs_[m] = HUGE_VAL;
    victimCosts_[m] = -HUGE_VAL;
    ++erased_;
}

void LabelPool::compact() {
    std::size_t to = 0;
    for (std::size_t m = 0; m < slots_.size(); ++m) {
        if (slots_[m] == kErased)
            continue;
        if (to != m) {
            slots_[to] = slots_[m];
            loads_[to] = loads_[m];
            curves_[to] = curves_[m];
            ones_[to] = ones_[m];
            costs_[to] = costs_[m];
            victimCosts_[to] = victimCosts_[m];
            std::copy_n(&words_[m * stride_], stride_, &words_[to * stride_]);
        }
        ++to;
    }
    slots_.resize(to);
    loads_.resize(to);
    curves_.resize(to);
    ones_.resize(to);
    costs_.resize(to);
    victimCosts_.resize(to);
    words_.resize(to * stride_);
    erased_ = 0;
    if (index_.built())
        index_.build(columns(), indexReach_);
}

PoolIndex::Columns LabelPool::columns() const {
    return {loads_.data(), words_.data(),       stride_,
            costs_.data(), victimCosts_.data(), slots_.size()};
}

void LabelPool::buildIndex(const WordRow& reach) {
    indexReach_ = reach;
    index_.build(columns(), indexReach_);
}

RouteCollector::RouteCollector(RouteList& given, int capacity, double epsilon)
    : given_(&given), capacity_(capacity), epsilon_(epsilon) {
    for (std::size_t i = 0; i < given.size(); ++i)
        entries_.push_back({given[i].reducedCost, -1, static_cast<uint32_t>(i)});
}

double RouteCollector::threshold() const {
    if (!full() || entries_.empty())
        return -epsilon_;
    return std::min(-epsilon_, entries_.back().reducedCost);
}

void RouteCollector::offer(const Label& label, uint32_t slot) {
    if (!(label.reducedCost < -epsilon_))
        return;
    const bool hasRoom = !full();
    if (!hasRoom && (entries_.empty() || !(label.reducedCost < entries_.back().reducedCost)))
        return;
    // Inserting behind its equals keeps the list in route order, as sorting would.
    const Entry entry{label.reducedCost, label.labelId, slot};
    const auto at = std::upper_bound(
        entries_.begin(), entries_.end(), entry,
        [](const Entry& a, const Entry& b) { return a.reducedCost < b.reducedCost; });
    entries_.insert(at, entry);
    if (!hasRoom)
        entries_.pop_back();
}

void RouteCollector::remove(int32_t labelId) {
    const auto listed = std::find_if(entries_.begin(), entries_.end(),
                                     [labelId](const Entry& e) { return e.labelId == labelId; });
    if (listed != entries_.end())
        entries_.erase(listed);
}

void RouteCollector::write(const LabelStore& store, RouteList& out) const {
    RouteList routes;
    routes.reserve(entries_.size());
    for (const Entry& e : entries_)
        routes.push_back(e.labelId < 0 ? (*given_)[e.slot] : store.at(e.slot));
    out = std::move(routes);
}

}  // namespace fleet
