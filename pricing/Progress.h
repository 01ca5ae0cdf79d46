#pragma once

#include <string>

#include <objscip/objeventhdlr.h>
#include <scip/scip.h>

namespace fleet {

// A line on standard error, at most one per period, on how a solve goes:
// elapsed time, nodes done and open, columns, the node's LP value, the dual
// bound, the incumbent and the gap. It is asked from the pricer (so that a
// long root shows movement) and whenever a node is solved.
class ProgressMeter {
  public:
    // Off for a period of 0 or less.
    explicit ProgressMeter(double periodSeconds);

    // The run's start: the first line is due a period later.
    void start(long startClock);

    // Prints a line when a period has passed since the last one. The node in
    // focus counts as done once it has been solved, not while it is priced.
    void poll(SCIP* scip, bool focusNodeSolved);

    // The line itself, from SCIP's state now.
    static std::string line(SCIP* scip, double elapsedSeconds, bool focusNodeSolved);

    bool on() const { return periodMs_ > 0; }

  private:
    long periodMs_;
    long startClock_;
    long nextLine_;
};

// Lets `meter` be asked by the pricer of that name and whenever a node has been
// solved; nothing when the meter is off. SCIP owns the event handler; the
// meter must outlive SCIP.
SCIP_RETCODE attachProgress(SCIP* scip, const char* pricerName, ProgressMeter& meter);

}  // namespace fleet
