#include "labelling/LabelStore.h"

#include <algorithm>
#include <cmath>

namespace fleet {

uint32_t LabelStore::take() {
    if (!free_.empty()) {
        const uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    if (used_ == labels_.size())
        labels_.emplace_back();
    return static_cast<uint32_t>(used_++);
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
    slots_.clear();
    loads_.clear();
    words_.clear();
    curves_.clear();
    ones_.clear();
    costs_.clear();
    victimCosts_.clear();
}

void LabelPool::add(uint32_t slot, const Label& label, const CurveKey& key, const CostKeys& costs,
                    uint64_t ones) {
    slots_.push_back(slot);
    loads_.push_back(label.load);
    curves_.push_back(key);
    costs_.push_back(costs.cost);
    victimCosts_.push_back(costs.victimCost);
    ones_.push_back(ones);
    for (std::size_t w = 0; w < stride_; ++w)
        words_.push_back(w < label.visited.size() ? label.visited[w] : 0);
}

void LabelPool::erase(std::size_t m) {
    const auto at = static_cast<std::ptrdiff_t>(m);
    slots_.erase(slots_.begin() + at);
    loads_.erase(loads_.begin() + at);
    const auto first = words_.begin() + static_cast<std::ptrdiff_t>(m * stride_);
    words_.erase(first, first + static_cast<std::ptrdiff_t>(stride_));
    curves_.erase(curves_.begin() + at);
    ones_.erase(ones_.begin() + at);
    costs_.erase(costs_.begin() + at);
    victimCosts_.erase(victimCosts_.begin() + at);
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
