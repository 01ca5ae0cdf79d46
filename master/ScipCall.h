#pragma once

#include <scip/scip.h>

// Runs a SCIP call; on failure prints SCIP's error header with the source
// position and the return code, and returns the code from the caller.
#define FLEET_SCIP_CALL(call)                                                 \
    do {                                                                      \
        SCIP_RETCODE fleetRetcode_ = (call);                                  \
        if (fleetRetcode_ != SCIP_OKAY) {                                     \
            SCIPerrorMessage("Error <%d> in function call\n", fleetRetcode_); \
            return fleetRetcode_;                                             \
        }                                                                     \
    } while (false)

// The same report for a call whose failure the caller survives.
#define FLEET_SCIP_REPORT(call)                                               \
    do {                                                                      \
        SCIP_RETCODE fleetRetcode_ = (call);                                  \
        if (fleetRetcode_ != SCIP_OKAY) {                                     \
            SCIPerrorMessage("Error <%d> in function call\n", fleetRetcode_); \
        }                                                                     \
    } while (false)
