/*
 * Maps the entries of a Tuning onto SCIP parameters and back. Names must be registered before a
 * settings file can set them or a value can be fetched. readRunTuning keeps that order, and
 * settingsFileReadable tries it out on a throwaway SCIP.
 */
#include "run/scip/TuningParameters.h"

#include <cstdio>

#include <scip/scipdefplugins.h>

namespace fleet {

SCIP_RETCODE addTuningParameters(SCIP* scip) {
    Tuning defaults;
    // With a null value pointer SCIP stores the value itself, so the local defaults may go when
    // this returns.
    for (const TuningEntry& e : tuningEntries(defaults)) {
        if (e.real != nullptr) {
            SCIP_CALL(SCIPaddRealParam(scip, e.name, e.reason, nullptr, FALSE, *e.real, e.least,
                                       e.most, nullptr, nullptr));
        } else {
            SCIP_CALL(SCIPaddIntParam(scip, e.name, e.reason, nullptr, FALSE, *e.integer,
                                      static_cast<int>(e.least), static_cast<int>(e.most), nullptr,
                                      nullptr));
        }
    }
    return SCIP_OKAY;
}

SCIP_RETCODE readTuning(SCIP* scip, Tuning& tuning) {
    for (const TuningEntry& e : tuningEntries(tuning)) {
        if (e.real != nullptr) {
            SCIP_CALL(SCIPgetRealParam(scip, e.name, e.real));
        } else {
            // SCIP writes through an int pointer, so the value passes through a local of that
            // type.
            int value = 0;
            SCIP_CALL(SCIPgetIntParam(scip, e.name, &value));
            *e.integer = value;
        }
    }
    return SCIP_OKAY;
}

SCIP_RETCODE readRunTuning(SCIP* scip, const std::string& settingsFile, Tuning& tuning) {
    SCIP_CALL(addTuningParameters(scip));
    if (!settingsFile.empty())
        SCIP_CALL(SCIPreadParams(scip, settingsFile.c_str()));
    return readTuning(scip, tuning);
}

namespace {

// SCIP reports a line of a settings file it cannot parse and reads on: the
// check counts what it reports, and passes it on to the error output.
SCIP_DECL_ERRORPRINTING(countError) {
    ++*static_cast<int*>(data);
    std::fputs(msg, file != nullptr ? file : stderr);
}

}  // namespace

bool settingsFileReadable(const std::string& settingsFile) {
    SCIP* scip = nullptr;
    if (SCIPcreate(&scip) != SCIP_OKAY)
        return false;
    int errors = 0;
    bool read =
        SCIPincludeDefaultPlugins(scip) == SCIP_OKAY && addTuningParameters(scip) == SCIP_OKAY;
    if (read) {
        // The printer is global to SCIP and the counter is local, so the default has to be back
        // before this returns.
        SCIPmessageSetErrorPrinting(countError, &errors);
        read = SCIPreadParams(scip, settingsFile.c_str()) == SCIP_OKAY;
        SCIPmessageSetErrorPrintingDefault();
    }
    (void)SCIPfree(&scip);
    return read && errors == 0;
}

}  // namespace fleet
