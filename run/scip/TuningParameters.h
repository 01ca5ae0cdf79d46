#pragma once

#include <string>

#include <scip/scip.h>

#include "run/Tuning.h"

namespace fleet {

// Registers every tuning value as a SCIP parameter with its default and reason.
SCIP_RETCODE addTuningParameters(SCIP* scip);

// The tuning values as SCIP holds them now (after a settings file was read).
SCIP_RETCODE readTuning(SCIP* scip, Tuning& tuning);

// Registers the tuning values, reads `settingsFile` (SCIP's settings format;
// none when empty), then the tuning as it stands. SCIP names a file it cannot
// read or parse on its error output.
SCIP_RETCODE readRunTuning(SCIP* scip, const std::string& settingsFile, Tuning& tuning);

// Whether a SCIP with its default plug-ins and the tuning values reads
// `settingsFile` without an error.
bool settingsFileReadable(const std::string& settingsFile);

}  // namespace fleet
