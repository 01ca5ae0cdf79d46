#pragma once

#include <vector>

#include "cost/CostModel.h"
#include "instance/Customer.h"
#include "labelling/CostCurve.h"
#include "labelling/Label.h"
#include "labelling/PricingDuals.h"
#include "network/ArcSets.h"

namespace fleet {

// The one way labels are made: the search, the construction, the replay of a
// solution's routes and the test oracles all start and extend them here, so a
// route is priced the same wherever it is built.
//
// `root` starts the label of the route that serves `customer` first; `extend`
// appends a customer to a label with an as-late-as-possible schedule,
// re-timing the last free stretch when needed, prices the path at the duals
// and keeps what the path surely costs (its prefix). Both return false when
// capacity, arcs or time windows forbid it, leaving the label unusable. The
// child may be the parent itself. `price` adds the cost curve, and on the
// road the route's cost, to a finished extension.
class LabelMaker {
  public:
    // `graph` holds the arcs open to extensions (diagonal: the arc from the
    // depot is not checked here); every reference must outlive the maker.
    // With an `ngMemory` (SearchInput::ngMemory) a label's visited set is its
    // ng-memory: an extension keeps only the customers the new one remembers.
    LabelMaker(const std::vector<Customer>& customers, const CostModel& model,
               const BitMatrix& lowerSpeedArcs, const BitMatrix& graph, double capacity,
               const WordRows* ngMemory = nullptr);

    bool root(int customer, const PricingDuals& duals, Label& label) const;
    bool extend(const Label& parent, int customer, const PricingDuals& duals, Label& child) const;
    void price(Label& label, bool farkas, CostCurveTrace* trace = nullptr) const;

  private:
    bool place(Label& label, const Customer& c) const;

    const std::vector<Customer>* customers_;
    CostModel model_;
    const BitMatrix* lowerSpeedArcs_;
    const BitMatrix* graph_;
    double capacity_;
    const WordRows* ngMemory_;
};

// What a path surely costs (see PathPrefix): for the route that starts at
// `first`, and for a path at `from` extended to `next`.
PathPrefix rootPrefix(const CostModel& model, const Customer& first);
PathPrefix extendPrefix(const CostModel& model, const PathPrefix& parent, const Customer& from,
                        const Customer& next);

// The steps of an extension, for the tests that check them one by one.

// Drives positions fromIndex+1 .. toIndex so that the first leaves at
// startTime and the last is served by endTime, at one speed where windows
// allow, splitting at the worst window otherwise.
bool retimeSegment(double startTime, double endTime, int fromIndex, int toIndex,
                   std::vector<Stop>& path, const std::vector<Customer>& customers,
                   double lowerSpeed, double upperSpeed, Label& label, double epsilon);

// Raises every speed below the lower one to it, re-timing what follows.
void enforceLowerSpeed(std::vector<Stop>& path, const std::vector<Customer>& customers,
                       double lowerSpeed, double epsilon, Label& label);

// Sets dualCost and fuelReducedCost (without a wage, also routeCost and
// reducedCost); returns fuelReducedCost. The cut duals add the term of every
// arc of the path, the one from the depot included, and the subset rows'
// charges.
double evaluatePathCost(Label& label, const std::vector<Customer>& customers,
                        const PricingDuals& duals, const CostModel& model);

}  // namespace fleet
