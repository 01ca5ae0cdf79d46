#include "labelling/SplitSearch.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <system_error>
#include <utility>

namespace fleet {

SplitSearch::SplitSearch(const SearchInput& input, int parts) : input_(input) {
    const int count = std::max(1, parts);
    searches_.resize(static_cast<std::size_t>(count));
    faults_.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        Part& part = searches_[static_cast<std::size_t>(k)];
        part.search = std::make_unique<LabelSearch>(input);
        part.starts.assign(static_cast<std::size_t>(std::max(input.numCustomers, 0)), 0);
        for (int c = k; c < input.numCustomers; c += count)
            part.starts[static_cast<std::size_t>(c)] = 1;
    }
    workers_.reserve(static_cast<std::size_t>(count - 1));
    for (int k = 1; k < count; ++k) {
        try {
            workers_.emplace_back([this, k] { serve(k); });
        } catch (const std::system_error&) {
            break;  // no thread to be had: the parts left run on the calling thread
        }
    }
}

SplitSearch::~SplitSearch() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void SplitSearch::serve(int k) {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return ending_ || generation_ != seen; });
            if (ending_)
                return;
            seen = generation_;
        }
        guardedPart(k);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        done_.notify_one();
    }
}

void SplitSearch::runPart(const SearchCall& call, int k) {
    Part& part = searches_[static_cast<std::size_t>(k)];
    SearchCall own = call;
    own.starts = &part.starts;
    own.offMainThread = k > 0;
    // A limit is the whole search's: each part takes its share.
    if (call.labelLimit > 0)
        own.labelLimit = std::max<int64_t>(1, call.labelLimit / parts());
    part.routes.clear();
    part.statistics = SearchStatistics{};
    part.complete = part.search->run(own, part.routes, &part.statistics);
}

// A part's exception, std::bad_alloc above all, must not end a worker thread
// (that would end the process): it waits for the calling thread.
void SplitSearch::guardedPart(int k) {
    try {
        runPart(*current_, k);
    } catch (...) {
        faults_[static_cast<std::size_t>(k)] = std::current_exception();
    }
}

// While the workers finish, the calling thread goes on reading the clock
// for the caller (progress lines), as its own search did.
void SplitSearch::waitForWorkers() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_.wait_for(lock, std::chrono::milliseconds(50), [this] { return busy_ == 0; })) {
        if (!input_.onClockReading)
            continue;
        lock.unlock();
        input_.onClockReading();
        lock.lock();
    }
    current_ = nullptr;
}

bool SplitSearch::run(const SearchCall& call, RouteList& routes, SearchStatistics* statistics) {
    // A gap search writes into the caller's arcs and lists as it goes: it
    // stays whole, on the calling thread.
    if (call.gap != nullptr)
        return searches_.front().search->run(call, routes, statistics);
    SearchCall shared = call;
    if (input_.method == SearchMethod::Bounded && input_.numCustomers > 0) {
        if (shared.bounds == nullptr) {
            const PricingDuals& duals = *call.duals;
            ownBounds_.prepare(input_.model, input_.customers, *call.graph, duals.pi,
                               input_.vehicleCapacity, duals.farkas, input_.tuning.bounds,
                               &duals.cuts);
            shared.bounds = &ownBounds_;
        }
        // Built here, once: the parts only read the tables.
        if (!shared.bounds->built())
            shared.bounds->build(parts());
    }
    std::fill(faults_.begin(), faults_.end(), nullptr);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        current_ = &shared;
        busy_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    guardedPart(0);
    // Parts without a thread of their own run here, one after the other.
    for (int k = static_cast<int>(workers_.size()) + 1; k < parts(); ++k)
        guardedPart(k);
    waitForWorkers();
    for (const std::exception_ptr& fault : faults_) {
        if (fault)
            std::rethrow_exception(fault);
    }

    bool complete = true;
    SearchStatistics sum;
    std::vector<RouteList> found;
    found.reserve(searches_.size());
    for (Part& part : searches_) {
        complete = complete && part.complete;
        sum.labelsCreated += part.statistics.labelsCreated;
        sum.labelsQueued += part.statistics.labelsQueued;
        sum.labelsExpanded += part.statistics.labelsExpanded;
        sum.prunedByBound += part.statistics.prunedByBound;
        sum.stoppedWithFullList = sum.stoppedWithFullList || part.statistics.stoppedWithFullList;
        sum.leastUnseen = std::min(sum.leastUnseen, part.statistics.leastUnseen);
        found.push_back(std::move(part.routes));
        part.routes.clear();
    }
    mergeRouteLists(found, input_.maxRoutesPerCall, routes);
    if (statistics != nullptr)
        *statistics = sum;
    return complete;
}

void mergeRouteLists(std::vector<RouteList>& found, int capacity, RouteList& routes) {
    const std::size_t given = routes.size();
    for (RouteList& list : found)
        std::move(list.begin(), list.end(), std::back_inserter(routes));
    std::stable_sort(routes.begin(), routes.end(),
                     [](const Label& a, const Label& b) { return a.reducedCost < b.reducedCost; });
    const std::size_t keep = std::max(given, static_cast<std::size_t>(std::max(capacity, 0)));
    if (routes.size() > keep)
        routes.resize(keep);
}

}  // namespace fleet
