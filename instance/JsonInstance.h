#pragma once

#include <optional>
#include <string>

#include "instance/InstanceData.h"
#include "instance/VehicleProfile.h"

namespace fleet {

// A JSON instance (instance/instance.schema.json): the vehicle, the depot, the
// customers and either a distance matrix or coordinates. Fills the members the
// benchmark readers fill (the first `customerCount` customers in file order,
// the matrix, the capacity, for a ship the speed limit) and the JSON-only ones:
// the depot's name and window, the customers' ids and names, the vehicle's
// profile, which must be of `kind` when one is given. No `customerCount`
// reads them all. Every customer of the file is checked.
// Returns false when the file cannot be opened (after the message and, at a
// terminal, the wait for Enter) or when a field is missing, of the wrong type
// or out of its range, named on standard error as
// "Unreadable instance file PATH: FIELD: FAULT".
bool readJsonInstance(const std::string& path, std::optional<int> customerCount,
                      std::optional<VehicleKind> kind, InstanceData& data);
// The same on text already read; `path` names it in messages.
bool readJsonInstanceText(const std::string& text, const std::string& path,
                          std::optional<int> customerCount, std::optional<VehicleKind> kind,
                          InstanceData& data);

// A vehicle given apart from the instance (instance/vehicle.schema.json):
// {"vehicle": {...}} with the members of an instance's vehicle, the capacity
// and a ship's speed limit optional. Faults are named as
// "Unreadable vehicle file PATH: FIELD: FAULT"; a file that cannot be opened as
// "Unable to open vehicle file PATH".
bool readVehicleFile(const std::string& path, VehicleKind kind, VehicleProfile& profile);
bool readVehicleFileText(const std::string& text, const std::string& path, VehicleKind kind,
                         VehicleProfile& profile);

// Puts a vehicle into an instance in place of the one it had: the capacity
// and a ship's speed limit stay the instance's where the profile gives none.
void applyVehicle(const VehicleProfile& profile, InstanceData& data);

// The JSON form of an instance. Row 0 of its matrix holds the ways out of the
// depot as the customers hold them (a maritime file takes them from the
// customers' rows). The vehicle is the instance's, or the default one of
// `kind` with the instance's capacity and speed limit.
std::string instanceJson(const InstanceData& data, VehicleKind kind);

// The great-circle distance in metres between two points given in degrees,
// on a sphere of the Earth's mean radius.
double greatCircleMetres(double latitudeA, double longitudeA, double latitudeB, double longitudeB);

}  // namespace fleet
