/*
 * Prints a progress line on standard error, at most one per period. attachProgress hooks one meter
 * in twice: an event handler polls it after every solved node, and the pricer is given a pointer
 * to it for polls in between. Both routes share nextLine_, so a line from one postpones the next
 * from the other. start has to come before the first poll, or elapsed time would count from the
 * clock's own epoch.
 */
#include "pricing/Progress.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "pricing/Pricer.h"
#include "run/Clock.h"

namespace fleet {
namespace {

constexpr const char* kEventName = "fleet_progress";

std::string value(double v) {
    // SCIP's default infinity is 1e20, so the cut at 1e19 shows infinite bounds as a dash.
    if (!std::isfinite(v) || std::fabs(v) >= 1e19)
        return "-";
    char out[40];
    std::snprintf(out, sizeof out, "%.4f", v);
    return out;
}

class ProgressEvents : public scip::ObjEventhdlr {
  public:
    ProgressEvents(SCIP* scip, ProgressMeter& meter)
        : scip::ObjEventhdlr(scip, kEventName, "prints a progress line now and then"),
          meter_(meter) {}

    SCIP_DECL_EVENTINITSOL(scip_initsol) override {
        return SCIPcatchEvent(scip, SCIP_EVENTTYPE_NODESOLVED, eventhdlr, nullptr, nullptr);
    }
    SCIP_DECL_EVENTEXITSOL(scip_exitsol) override {
        // The catch kept no filter position, so -1 makes SCIP search for the entry.
        return SCIPdropEvent(scip, SCIP_EVENTTYPE_NODESOLVED, eventhdlr, nullptr, -1);
    }
    SCIP_DECL_EVENTEXEC(scip_exec) override {
        (void)eventhdlr;
        (void)event;
        (void)eventdata;
        meter_.poll(scip, true);
        return SCIP_OKAY;
    }

  private:
    ProgressMeter& meter_;
};

}  // namespace

// The period is rounded to whole milliseconds: 0.0004 seconds becomes 0, which switches the meter
// off.
ProgressMeter::ProgressMeter(double periodSeconds)
    : periodMs_(periodSeconds > 0.0 ? static_cast<long>(std::llround(periodSeconds * 1000.0)) : 0),
      startClock_(0),
      nextLine_(0) {}

void ProgressMeter::start(long startClock) {
    startClock_ = startClock;
    nextLine_ = startClock + periodMs_;
}

void ProgressMeter::poll(SCIP* scip, bool focusNodeSolved) {
    if (!on())
        return;
    const long now = clockMilliseconds();
    if (now < nextLine_)
        return;
    // The next line is due a whole period after this one, however late this is.
    nextLine_ = now + periodMs_;
    std::cerr << line(scip, static_cast<double>(now - startClock_) / 1000.0, focusNodeSolved)
              << std::endl;
}

std::string ProgressMeter::line(SCIP* scip, double elapsedSeconds, bool focusNodeSolved) {
    char head[48];
    std::snprintf(head, sizeof head, "progress %.1f s:", elapsedSeconds);
    std::string text = head;
    const bool solving = SCIPgetStage(scip) == SCIP_STAGE_SOLVING;
    // SCIP counts the node in focus among the processed ones.
    long long done = solving ? SCIPgetNNodes(scip) : 0;
    // While the fifth node is being priced SCIP reports 5 and the line says 4; the event handler's
    // poll, after the solve, says 5.
    if (!focusNodeSolved && solving && SCIPgetFocusNode(scip) != nullptr && done > 0)
        --done;
    const long long open = solving ? SCIPgetNNodesLeft(scip) : 0;
    text += " nodes " + std::to_string(done) + " done, " + std::to_string(open) + " open;";
    text += " columns " + std::to_string(SCIPgetNVars(scip)) + ";";
    std::string lp = "-";
    if (solving && SCIPisLPConstructed(scip)) {
        const SCIP_LPSOLSTAT status = SCIPgetLPSolstat(scip);
        if (status == SCIP_LPSOLSTAT_OPTIMAL)
            lp = value(SCIPgetLPObjval(scip));
        else if (status == SCIP_LPSOLSTAT_INFEASIBLE)
            lp = "infeasible";
    }
    text += " LP " + lp + ";";
    const double bound = SCIPgetDualbound(scip);
    text += " bound " + value(bound) + ";";
    const bool incumbent = SCIPgetNSols(scip) > 0;
    // Without a solution SCIP's primal bound can still be a finite objective limit, so infinity
    // stands in and prints as a dash.
    const double primal = incumbent ? SCIPgetPrimalbound(scip) : SCIPinfinity(scip);
    text += " incumbent " + value(primal) + ";";
    std::string gap = "-";
    // SCIP's gap is its infinity also while the bound is 0 or of the other sign.
    const double relativeGap =
        incumbent && std::fabs(bound) < SCIPinfinity(scip) ? SCIPgetGap(scip) : SCIPinfinity(scip);
    if (relativeGap < SCIPinfinity(scip)) {
        char out[32];
        // SCIP gives the gap as a fraction: 0.0123 prints as 1.23 %.
        std::snprintf(out, sizeof out, "%.2f %%", relativeGap * 100.0);
        gap = out;
    }
    text += " gap " + gap;
    return text;
}

SCIP_RETCODE attachProgress(SCIP* scip, const char* pricerName, ProgressMeter& meter) {
    if (!meter.on())
        return SCIP_OKAY;
    SCIP_CALL(SCIPincludeObjEventhdlr(scip, new ProgressEvents(scip, meter), TRUE));
    // The pricer must already be included under this name; if it is missing or of another class,
    // the null pointer makes the next line return SCIP_PLUGINNOTFOUND.
    auto* pricer = dynamic_cast<Pricer*>(SCIPfindObjPricer(scip, pricerName));
    SCIP_CALL(pricer == nullptr ? SCIP_PLUGINNOTFOUND : SCIP_OKAY);
    pricer->progress = &meter;
    return SCIP_OKAY;
}

}  // namespace fleet
