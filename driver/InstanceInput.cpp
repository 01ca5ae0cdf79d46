/*
 * Picks the reader for a run's instance file, fills the data through it and then lays the command
 * line's overrides on top, stopping at the first step that fails.
 */
#include "driver/InstanceInput.h"

#include "instance/InstanceFormat.h"
#include "instance/JsonInstance.h"

namespace fleet {

bool readRunInstance(const ProgramVariant& variant, const RunOptions& options,
                     const std::string& path, int customers, InstanceData& data) {
    // The file's front is looked at only for Auto; a format given by name settles the choice.
    const bool json = options.format == InstanceFormatOption::Json ||
                      (options.format == InstanceFormatOption::Auto &&
                       instanceFormatOf(fileFront(path)) == InstanceFormat::Json);
    data = InstanceData{};  // the reader sizes it from what the file holds
    const bool read = json ? readJsonInstance(path, customers, variant.vehicleKind(), data)
                           : variant.readInstance(path, variant.readerNodeCount(customers), data);
    if (!read)
        return false;
    // Only ever raised here: without the option the reader's value stands.
    if (options.depotCloses)
        data.depotDueBinds = true;
    if (options.vehicleFile.empty())
        return true;
    VehicleProfile profile;
    if (!readVehicleFile(options.vehicleFile, variant.vehicleKind(), profile))
        return false;
    applyVehicle(profile, data);
    return true;
}

}  // namespace fleet
