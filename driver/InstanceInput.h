#pragma once

#include <string>

#include "driver/Options.h"
#include "driver/ProgramVariant.h"
#include "instance/InstanceData.h"

namespace fleet {

// Reads the instance of a run: a JSON instance when the file is one (or
// --format json says so), else the program's benchmark format; then the
// vehicle of --vehicle in place of the instance's; with --depot-closes the
// depot's due time binds whatever the format. False, after the reader's
// message, when either file cannot be opened or read.
bool readRunInstance(const ProgramVariant& variant, const RunOptions& options,
                     const std::string& path, int customers, InstanceData& data);

}  // namespace fleet
