#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "labelling/CompletionBound.h"
#include "labelling/Search.h"
#include "network/SearchInput.h"

namespace fleet {

// The labelling search on several threads: part k of `parts` searches the
// routes whose first customer c has c % parts == k, each part with a search
// object of its own, and the routes of all parts meet in one list. Every
// route a single search would keep is kept by the part it starts in, so the
// best route, and with it the bound of a complete exact search, is the same;
// the parts only lose the dominance between routes of different parts. The
// result depends on the number of parts, not on the threads' timing: each
// part's search is the same whatever the others do, and the lists are merged
// in part order. The first part runs on the calling thread, which alone calls
// the input's clock callback; every part reads the deadline and stops with it.
//
// The threads start with the object and wait between searches, so that a
// search pays no thread start and the run's memory holds their stacks from
// the start.
class SplitSearch {
  public:
    SplitSearch(const SearchInput& input, int parts);
    ~SplitSearch();
    SplitSearch(const SplitSearch&) = delete;
    SplitSearch& operator=(const SplitSearch&) = delete;

    int parts() const { return static_cast<int>(searches_.size()); }

    // As LabelSearch::run: the best maxRoutesPerCall routes of those handed
    // in and those found, best first; false when the deadline stopped a part
    // before its end. The call's bounds are built first (they are shared).
    // A part's exception (std::bad_alloc) comes back on the calling thread
    // once every part has ended. A gap search is not split.
    bool run(const SearchCall& call, RouteList& routes, SearchStatistics* statistics = nullptr);

  private:
    struct Part {
        std::unique_ptr<LabelSearch> search;
        std::vector<uint8_t> starts;  // by customer
        RouteList routes;
        SearchStatistics statistics;
        bool complete = true;
    };
    void runPart(const SearchCall& call, int k);
    void guardedPart(int k);
    void serve(int k);  // worker k's loop: part k of every search
    void waitForWorkers();

    const SearchInput& input_;
    std::vector<Part> searches_;
    CompletionBounds ownBounds_;              // when the call brings none
    std::vector<std::exception_ptr> faults_;  // by part
    std::vector<std::thread> workers_;        // worker k - 1 runs part k
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const SearchCall* current_ = nullptr;  // the search the workers are on
    uint64_t generation_ = 0;              // searches handed out
    int busy_ = 0;                         // workers still on the current search
    bool ending_ = false;
};

// The routes handed in (`routes`) and those of each list of `found`, in that
// order on ties, best first: the first `capacity` of them, or all handed in
// when they are more.
void mergeRouteLists(std::vector<RouteList>& found, int capacity, RouteList& routes);

}  // namespace fleet
