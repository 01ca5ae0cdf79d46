/*
 * Subscribes an event handler when branch and bound begins, drops it when that ends, and on each
 * event in between asks SCIP to interrupt if stopRequested() is true.
 */
#include "run/scip/StopRequests.h"

#include "run/Clock.h"

namespace fleet {
namespace {

constexpr SCIP_EVENTTYPE kWatched = SCIP_EVENTTYPE_LPSOLVED | SCIP_EVENTTYPE_NODESOLVED;

SCIP_DECL_EVENTINITSOL(stopInitsol) {
    SCIP_CALL(SCIPcatchEvent(scip, kWatched, eventhdlr, nullptr, nullptr));
    return SCIP_OKAY;
}

SCIP_DECL_EVENTEXITSOL(stopExitsol) {
    // Mask and handler must match those of the catch; -1 makes SCIP search for the subscription,
    // as its position was not kept.
    SCIP_CALL(SCIPdropEvent(scip, kWatched, eventhdlr, nullptr, -1));
    return SCIP_OKAY;
}

SCIP_DECL_EVENTEXEC(stopExec) {
    (void)eventhdlr;
    (void)event;
    (void)eventdata;
    if (stopRequested() && SCIPgetStage(scip) == SCIP_STAGE_SOLVING)
        SCIP_CALL(SCIPinterruptSolve(scip));
    return SCIP_OKAY;
}

}  // namespace

SCIP_RETCODE includeStopRequestHandler(SCIP* scip) {
    SCIP_EVENTHDLR* handler = nullptr;
    SCIP_CALL(SCIPincludeEventhdlrBasic(scip, &handler, "stoprequest",
                                        "interrupts the solve when a stop was requested", stopExec,
                                        nullptr));
    SCIP_CALL(SCIPsetEventhdlrInitsol(scip, handler, stopInitsol));
    SCIP_CALL(SCIPsetEventhdlrExitsol(scip, handler, stopExitsol));
    return SCIP_OKAY;
}

}  // namespace fleet
