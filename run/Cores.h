#pragma once

namespace fleet {

// The cores this process may run on: those of its affinity mask (what taskset
// or a batch system grants it), else what the machine reports; at least 1.
int coresAvailable();

}  // namespace fleet
